#pragma once

// The program's print job, waited for as a test waits: each report called on it prints through
// the CUPS scheduler as a press of the window prints it, and the call comes back when the job
// has ended.

#include <QEventLoop>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

#include "loan/loan_values.h"
#include "reports/amortization_schedule.h"
#include "reports/loan_values_report.h"
#include "reports/print_job.h"

class CupsPrinter {
 public:
  PrintJob& Job() { return job_; }
  bool Printing() const { return job_.Running(); }

  /// Starts report on the job (as a press does) and waits for the job to end; rethrows its fault.
  void Print(PrintJob::Report report) {
    job_.Start(std::move(report));
    Wait();
  }

  /// Waits for the job under way to end; rethrows its fault.
  void Wait() {
    std::exception_ptr fault;
    QEventLoop loop;
    const auto ended =
        QObject::connect(&job_, &PrintJob::Finished, &loop, [&](std::exception_ptr jobFault) {
          fault = std::move(jobFault);
          loop.quit();
        });
    if (job_.Running()) loop.exec();
    QObject::disconnect(ended);
    if (fault) std::rethrow_exception(fault);
  }

 private:
  PrintJob job_;
};

/// The report with the title as the box shows it when the report is printed.
inline PrintJob::Report WithTitle(void (*print)(Printer&, LoanValues,
                                                const std::function<QString()>&),
                                  const LoanValues& loan, const std::function<QString()>& title) {
  return [print, loan, text = title()](Printer& printer) {
    print(printer, loan, [&] { return text; });
  };
}

inline void PrintLoanValuesReport(CupsPrinter& printer, const LoanValues& loan,
                                  const std::function<QString()>& title) {
  printer.Print(WithTitle(&PrintLoanValuesReport, loan, title));
}

inline void PrintAmortizationSchedule(CupsPrinter& printer, const LoanValues& loan,
                                      const std::function<QString()>& title) {
  printer.Print(WithTitle(&PrintAmortizationSchedule, loan, title));
}
