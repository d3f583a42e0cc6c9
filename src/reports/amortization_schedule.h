#pragma once

// The amortization schedule: its heading and one row per payment, as it is printed.

#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "loan/amortization_rows.h"
#include "loan/loan_values.h"
#include "reports/printer.h"

/// Prints the payment-by-payment schedule on the program's printer. loanTitle is read when the
/// title line is written. The rows are worked out before the job opens: a schedule that would
/// never end or would exceed kMaxScheduleRows, and an arithmetic fault in the rows, stop it with
/// nothing printed. Once the job is open, a fault closes it (what was drawn is printed).
void PrintAmortizationSchedule(Printer& printer, LoanValues loan,
                               const std::function<QString()>& loanTitle);

/// The printed line of one row: 108 characters when every value fits its width.
QString AmortizationRowText(const AmortizationRow& row);
