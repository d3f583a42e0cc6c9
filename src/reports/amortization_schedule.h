#pragma once

#include <QString>
#include <functional>

#include "loan/loan_values.h"
#include "reports/printer.h"

/// Prints the payment-by-payment schedule on the program's printer. loanTitle is read when the
/// title line is written.
void PrintAmortizationSchedule(Printer& printer, LoanValues loan,
                               const std::function<QString()>& loanTitle);
