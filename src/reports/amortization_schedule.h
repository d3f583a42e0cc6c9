#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "loan/loan_values.h"
#include "reports/amortization_rows.h"
#include "reports/printer.h"

/// The most rows a schedule may have: twice a weekly loan over 100 years (about 5,214 rows),
/// about 140 A4 pages. Longer schedules come only from a payment a hair above the interest.
inline constexpr std::size_t kMaxScheduleRows = 10000;

/// Prints the payment-by-payment schedule on the program's printer. loanTitle is read when the
/// title line is written. The rows are worked out before the job opens: a schedule that would
/// never end or would exceed kMaxScheduleRows, and an arithmetic fault in the rows, stop it with
/// nothing printed. Once the job is open, a fault closes it (what was drawn is printed).
void PrintAmortizationSchedule(Printer& printer, LoanValues loan,
                               const std::function<QString()>& loanTitle);

/// Every row of the loan's schedule. Throws EScheduleRefused when the payment does not bring the
/// balance down or more than maxRows rows would be needed, and EMathError from the arithmetic.
std::vector<AmortizationRow> ScheduleRows(const LoanValues& loan,
                                          std::size_t maxRows = kMaxScheduleRows);

/// The printed line of one row: 108 characters when every value fits its width.
QString AmortizationRowText(const AmortizationRow& row);
