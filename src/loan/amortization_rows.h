#pragma once

// The schedule's rows, worked out in full before anything is printed.

#include <cstddef>
#include <optional>
#include <vector>

#include "loan/loan_values.h"
#include "numtext/extended.h"

/// One payment period of the schedule. Every quantity is a double, rounded from the extended
/// result of its step.
struct AmortizationRow {
  double number;  ///< counted from 1
  double opening;
  double interest;
  double payment;
  double principalPart;
  double closing;
};

/// The schedule's rows one at a time, from Principal, PeriodRate, Payment and Balloon alone,
/// until the balance has come down to 0.01 or to Balloon + 0.01. Pure arithmetic: no printer.
/// Each step throws the program's arithmetic fault when it flags one.
class AmortizationRows {
 public:
  explicit AmortizationRows(const LoanValues& loan);

  /// The next row, or nothing once the balance has come down to the end.
  std::optional<AmortizationRow> Next();

 private:
  double periodRate_;
  double payment_;
  // The end test's limits stay in extended precision, as the comparison needs them.
  Extended endAtZero_;
  Extended endAtBalloon_;
  double balance_;
  double number_ = 0;
};

/// The most rows a schedule may have: twice a weekly loan over 100 years (about 5,214 rows),
/// about 140 A4 pages. Longer schedules come only from a payment a hair above the interest.
inline constexpr std::size_t kMaxScheduleRows = 10000;

/// Every row of the loan's schedule. Throws EScheduleRefused when the payment does not bring the
/// balance down or more than maxRows rows would be needed, and EMathError from the arithmetic.
std::vector<AmortizationRow> ScheduleRows(const LoanValues& loan,
                                          std::size_t maxRows = kMaxScheduleRows);
