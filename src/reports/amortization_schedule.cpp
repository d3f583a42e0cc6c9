/*
 * Turns a loan into printed text: headings first, then one line per payment. ScheduleRows fills a
 * vector before PrintReportJob is called, so a fault in the arithmetic surfaces while no report
 * has been started. The callback then writes in print order and formats each stored row through
 * AmortizationRowText. Column positions rest on counted blanks, in the headings and in the row
 * text alike, so a change to one needs a matching change to the other.
 */
#include "reports/amortization_schedule.h"

#include <string>
#include <string_view>

#include "numtext/number_text.h"
#include "reports/report_job.h"

namespace {

constexpr std::string_view kTitle = "         Amortization Schedule";
constexpr std::string_view kBalloonLabel = "           Baloon Amount : $";
constexpr std::string_view kColumnHeadings =
    "          Payment #       Payment Amt.    Interest Amt"
    "     Principal Amt    Balance";
static_assert(kTitle.size() == 30 && kBalloonLabel.size() == 28 && kColumnHeadings.size() == 83);

}  // namespace

QString AmortizationRowText(const AmortizationRow& row) {
  std::string text = "          ";
  text += FormatFixed(row.number, 4, 0);
  text += "                     $";
  text += FormatFixed(row.payment, 6, 2);
  text += "               $";
  text += FormatFixed(row.interest, 6, 2);
  text += "               $";
  text += FormatFixed(row.principalPart, 8, 2);
  text += "           $";
  text += FormatFixed(row.closing, 8, 2);
  return QString::fromStdString(text);
}

void PrintAmortizationSchedule(Printer& printer, LoanValues loan,
                               const std::function<QString()>& loanTitle) {
  const std::vector<AmortizationRow> rows = ScheduleRows(loan);
  PrintReportJob(printer, [&](PrinterTextChannel& channel) {
    channel.SetFont(8, QStringLiteral("Helvetica"));
    for (int line = 1; line <= 4; ++line) WriteLine(channel, {QStringLiteral(" ")});
    WriteLine(channel, {ReportText(kTitle)});
    WriteLine(channel);
    channel.WriteText(QString(8, u' '));
    WriteLine(channel, {loanTitle()});
    WriteLine(channel);
    // A balloon of zero or less drops both its line and the blank after it, so the headings then
    // follow the single blank line under the loan title.
    if (loan.Balloon > 0) {
      WriteLine(channel, {ReportText(kBalloonLabel) +
                          QString::fromStdString(FormatFixed(loan.Balloon, 8, 2))});
      WriteLine(channel);
    }
    WriteLine(channel, {ReportText(kColumnHeadings)});
    for (const AmortizationRow& row : rows) WriteLine(channel, {AmortizationRowText(row)});
  });
}
