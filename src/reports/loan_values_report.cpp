#include "reports/loan_values_report.h"

#include <string_view>

#include "numtext/number_text.h"
#include "reports/printer_text_channel.h"

namespace {

constexpr std::string_view kHeading = "              Loan Calculator  v1.2               ";
constexpr std::string_view kOwnerNotice = "(c) LoanCalc Team, '26";
static_assert(kHeading.size() == 50 && kOwnerNotice.size() == 22);

constexpr std::string_view kAmountLabel = "        Loan Amount    :$";
constexpr std::string_view kRateLabel = "        Interest Rate    :     ";
constexpr std::string_view kTermLabel = "        Term             :   ";
constexpr std::string_view kPaymentLabel = "        Payment       :   $";
static_assert(kAmountLabel.size() == 25 && kRateLabel.size() == 31 && kTermLabel.size() == 29 &&
              kPaymentLabel.size() == 27);

QString Text(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString Fixed(double value, int width, int decimals) {
  return QString::fromStdString(FormatFixed(value, width, decimals));
}

void Line(PrinterTextChannel& channel, std::initializer_list<QString> pieces) {
  for (const QString& piece : pieces) channel.WriteText(piece);
  channel.EndLine();
  CheckIoResult(channel);
}

}  // namespace

QString TermUnitLabel(double termUnitsPerYear) {
  if (termUnitsPerYear == 1) return QStringLiteral(" yrs");
  if (termUnitsPerYear == 12) return QStringLiteral(" mnths");
  if (termUnitsPerYear > 12) return QStringLiteral(" weeks");
  return QString();
}

void PrintLoanValuesReport(Printer& printer, LoanValues loan,
                           const std::function<QString()>& loanTitle) {
  const QString termUnit = TermUnitLabel(loan.TermUnitsPerYear);
  PrinterTextChannel channel(printer);
  channel.OpenJob();
  CheckIoResult(channel);
  try {
    channel.SetFont(8, QStringLiteral("Helvetica"));
    for (int line = 1; line <= 4; ++line) Line(channel, {QStringLiteral(" ")});
    Line(channel, {Text(kHeading) + Text(kOwnerNotice)});
    Line(channel, {});
    Line(channel, {});
    channel.SetFont(10, QStringLiteral("Helvetica"));
    Line(channel, {});
    Line(channel, {});
    channel.WriteText(QString(12, u' '));
    Line(channel, {loanTitle()});
    Line(channel, {});
    Line(channel, {Text(kAmountLabel), Fixed(loan.Principal, 8, 2)});
    Line(channel, {Text(kRateLabel), Fixed(loan.InterestRate, 4, 2), QStringLiteral("%")});
    Line(channel, {Text(kTermLabel), Fixed(loan.Term, 5, 1), termUnit});
    Line(channel, {});
    Line(channel, {Text(kPaymentLabel), Fixed(loan.Payment, 6, 2)});
  } catch (...) {
    // Whatever struck once the job was open, what has been drawn is printed and the printer is
    // free again; the fault then goes on to the window.
    try {
      channel.CloseJob();
    } catch (...) {  // NOLINT: the first fault is the one the user is told about
    }
    throw;
  }
  channel.CloseJob();
  CheckIoResult(channel);
}
