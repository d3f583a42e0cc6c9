#pragma once

// The window as the loan engine sees it: what the engine can show, and nothing of Qt.

#include <string>

/// The five value boxes of the window.
enum LoanField { lfPrincipal, lfTerm, lfInterest, lfPayment, lfBalloon };

/// Box backgrounds: the desktop's text-box colour, and pure green for the solved value.
enum FieldColor { clWindow, clLime };

/// The window as the engine sees it. No call may commit a box or move the focus.
class LoanView {
 public:
  virtual ~LoanView() = default;
  /// The box shows text from now on, character for character.
  virtual void SetFieldText(LoanField field, const std::string& text) = 0;
  /// The box's background becomes colour at once.
  virtual void SetFieldColor(LoanField field, FieldColor colour) = 0;
  /// The recalculation that coloured the field's box clLime has ended, every text it writes
  /// written: the window may tell of the solved value. A view that tells nothing ignores it.
  virtual void FieldSolved(LoanField /*field*/) {}
};
