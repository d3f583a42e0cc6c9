#pragma once

// The loan engine, which owns the loan's values and shows the results through a LoanView.

#include <string_view>

#include "loan/loan_faults.h"
#include "loan/loan_values.h"
#include "loan/loan_view.h"

/// Owns the loan's values, decides after every change what is solved, and shows the results
/// through its LoanView. Every operation may end with an EMathError (or EInterestNotFound), and
/// what was stored before the fault stays stored.
class LoanEngine {
 public:
  explicit LoanEngine(LoanView& view) : view_(view) {}

  /// The defaults the window starts with: every value 0, years, monthly, payment solved.
  void ResetLoan();
  /// Stores the number the box's text spells into the box's value, then recalculates.
  void CommitFieldText(LoanField field, std::string_view text);
  /// Counts the term in a new unit (1, 12 or 52.14 per year), then recalculates.
  void SetTermUnit(double unitsPerYear);
  /// Sets the payments per year (1, 12 or 52.14), then recalculates.
  void SetPaymentFrequency(double paymentsPerYear);
  /// Derives the per-period values, solves the value that is zero (or the one solved last),
  /// writes every value back into the window and then tells it which value was solved.
  void Recalculate();

  const LoanValues& Values() const { return values_; }

 private:
  void WriteBack();

  LoanView& view_;
  LoanValues values_;
};
