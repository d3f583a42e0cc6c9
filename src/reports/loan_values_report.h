#pragma once

// The loan values report: the one-page summary of the loan, as it is printed.

#include <QString>
#include <functional>

#include "loan/loan_values.h"
#include "reports/printer.h"

/// Prints the one-page loan summary on the program's printer. loanTitle is read when the title
/// line is written. The loan is a copy taken when printing starts, so nothing done in the window
/// while pages are handed to the printer changes what is printed. Once the job is open, a fault
/// closes it (what was drawn is printed) before it passes on.
void PrintLoanValuesReport(Printer& printer, LoanValues loan,
                           const std::function<QString()>& loanTitle);

/// The text printed after the term: " yrs" for 1 unit a year, " mnths" for 12, " weeks" above 12.
QString TermUnitLabel(double termUnitsPerYear);
