#include "reports/report_job.h"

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
  // Laid out once: the pages are counted before anything is drawn, and what was placed for the
  // count is what is drawn.
  const int pages = channel.LayOut(writeLines);
  if (pages > kMostPages) {
    channel.RefuseJob(TooManyPages(pages, kMostPages));
  }
  try {
    channel.DrawLaidOut();
  } catch (...) {
    try {
      channel.CloseJob();
    } catch (...) {  // NOLINT: the first fault is the one the user is told about
    }
    throw;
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
