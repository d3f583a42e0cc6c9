#include "reports/report_job.h"

void PrintReportJob(Printer& printer, const std::function<void(PrinterTextChannel&)>& writeLines) {
  PrinterTextChannel channel(printer);
  channel.OpenJob();
  try {
    writeLines(channel);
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
