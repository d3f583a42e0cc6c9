#include "reports/report_job.h"

#include <exception>

#include "printing/printer_faults.h"

namespace {

// The most pages a report may take on the printer's paper. The longest schedule the program
// makes, of 10,000 payments, takes about 200 pages of A5 and 590 of A6 or of 4 x 6 inch labels;
// a report that needs more is on paper far too small for it, labels or receipts, where a century
// of weekly payments would come out as 1,742 labels of 62 x 29 mm.
constexpr int kMostPages = 1000;

}  // namespace

void PrintReportJob(Printer& printer, const std::function<void(PrinterTextChannel&)>& writeLines) {
  PrinterTextChannel channel(printer);
  channel.OpenJob();
  // Laid out once and drawn as it is placed; a report that goes past the most pages is only
  // counted from there on, and refused with its count, nothing of it printed.
  std::exception_ptr fault;
  int pages = 0;
  try {
    pages = channel.WriteWithin(writeLines, kMostPages);
  } catch (...) {
    if (!channel.Open()) throw;  // refused: the job has ended
    fault = std::current_exception();
    pages = channel.Pages();
  }
  if (pages > kMostPages) channel.RefuseJob(TooManyPages(pages, kMostPages));
  if (fault) {
    // What was drawn before the fault is printed; the fault is the one the user is told about.
    try {
      channel.CloseJob();
    } catch (...) {  // NOLINT: the first fault is the one the user is told about
    }
    std::rethrow_exception(fault);
  }
  channel.CloseJob();
}

void WriteLine(PrinterTextChannel& channel, std::initializer_list<QString> pieces) {
  for (const QString& piece : pieces) channel.WriteText(piece);
  channel.EndLine();
}

QString ReportText(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
