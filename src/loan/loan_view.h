#pragma once

#include <string>

/// The five value boxes of the window.
enum LoanField { lfPrincipal, lfTerm, lfInterest, lfPayment, lfBalloon };

/// Box backgrounds: the desktop's text-box colour, and pure green for the solved value.
enum FieldColor { clWindow, clLime };

/// The window as the engine sees it. Neither call may commit a box or move the focus.
class LoanView {
 public:
  virtual ~LoanView() = default;
  /// The box shows text from now on, character for character.
  virtual void SetFieldText(LoanField field, const std::string& text) = 0;
  /// The box's background becomes colour at once.
  virtual void SetFieldColor(LoanField field, FieldColor colour) = 0;
};
