/*
 * Both report functions throw EPrinter at once, without using the printer, the loan or the title
 * callback, so no report job is begun.
 */
#include "reports/amortization_schedule.h"
#include "reports/loan_values_report.h"
#include "reports/printer_faults.h"

// Stand-ins until the printer text channel lands.
void PrintLoanValuesReport(Printer&, LoanValues, const std::function<QString()>&) {
  throw EPrinter("There is no default printer currently selected");
}
void PrintAmortizationSchedule(Printer&, LoanValues, const std::function<QString()>&) {
  throw EPrinter("There is no default printer currently selected");
}
