#include "reports/amortization_schedule.h"

#include <string>
#include <string_view>

#include "numtext/number_text.h"
#include "reports/printer_text_channel.h"
#include "reports/schedule_faults.h"

namespace {

constexpr std::string_view kTitle = "         Amortization Schedule";
constexpr std::string_view kBalloonLabel = "           Baloon Amount : $";
constexpr std::string_view kColumnHeadings =
    "          Payment #       Payment Amt.    Interest Amt"
    "     Principal Amt    Balance";
static_assert(kTitle.size() == 30 && kBalloonLabel.size() == 28 && kColumnHeadings.size() == 83);

QString Text(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void Line(PrinterTextChannel& channel, const QString& text) {
  channel.WriteText(text);
  channel.EndLine();
  CheckIoResult(channel);
}

}  // namespace

std::vector<AmortizationRow> ScheduleRows(const LoanValues& loan, std::size_t maxRows) {
  std::vector<AmortizationRow> rows;
  AmortizationRows next(loan);
  while (const std::optional<AmortizationRow> row = next.Next()) {
    // With no negative interest, a row that leaves the balance where it was or higher is
    // followed by rows that do the same: the schedule would never end.
    if (loan.PeriodRate >= 0 && row->closing >= row->opening) {
      throw EScheduleRefused(
          "The payment does not cover the interest, so the balance never comes down and the "
          "schedule would never end");
    }
    if (rows.size() == maxRows) {
      throw EScheduleRefused("The schedule would run to more than " + std::to_string(maxRows) +
                             " payments, which is too many to print");
    }
    rows.push_back(*row);
  }
  return rows;
}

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
  PrinterTextChannel channel(printer);
  channel.OpenJob();
  CheckIoResult(channel);
  try {
    channel.SetFont(8, QStringLiteral("Helvetica"));
    for (int line = 1; line <= 4; ++line) Line(channel, QStringLiteral(" "));
    Line(channel, Text(kTitle));
    Line(channel, QString());
    channel.WriteText(QString(8, u' '));
    Line(channel, loanTitle());
    Line(channel, QString());
    if (loan.Balloon > 0) {
      Line(channel, Text(kBalloonLabel) + QString::fromStdString(FormatFixed(loan.Balloon, 8, 2)));
      Line(channel, QString());
    }
    Line(channel, Text(kColumnHeadings));
    for (const AmortizationRow& row : rows) Line(channel, AmortizationRowText(row));
  } catch (...) {
    // As in the loan values report: what has been drawn is printed, the printer is free again.
    try {
      channel.CloseJob();
    } catch (...) {  // NOLINT: the first fault is the one the user is told about
    }
    throw;
  }
  channel.CloseJob();
  CheckIoResult(channel);
}
