/*
 * Prints the loan's main figures as labelled lines in one report job: a small heading, then a
 * larger body with the loan title and the values. The term's unit is chosen before the job starts,
 * while the title is fetched in the middle of it. Each value follows a label of fixed length, so
 * the layout depends on the blanks inside the labels.
 */
#include "reports/loan_values_report.h"

#include <string_view>

#include "loancalc_version.h"
#include "numtext/number_text.h"
#include "reports/report_job.h"

namespace {

// The heading is 50 characters wide, the program's version padded with blanks after it.
constexpr std::string_view kHeadingStart = "              Loan Calculator  v";
constexpr std::size_t kHeadingWidth = 50;
constexpr std::string_view kOwnerNotice = "(c) LoanCalc Team, '26";
// leftJustified pads a short heading but does not cut a long one, so a longer version would push
// the notice past its place after 50 characters. The build stops instead.
static_assert(kHeadingStart.size() + kLoanCalcVersion.size() <= kHeadingWidth &&
              kOwnerNotice.size() == 22);

constexpr std::string_view kAmountLabel = "        Loan Amount    :$";
constexpr std::string_view kRateLabel = "        Interest Rate    :     ";
constexpr std::string_view kTermLabel = "        Term             :   ";
constexpr std::string_view kPaymentLabel = "        Payment       :   $";
static_assert(kAmountLabel.size() == 25 && kRateLabel.size() == 31 && kTermLabel.size() == 29 &&
              kPaymentLabel.size() == 27);

QString Fixed(double value, int width, int decimals) {
  return QString::fromStdString(FormatFixed(value, width, decimals));
}

}  // namespace

// The comparisons are exact: 52 gives weeks, while 4 or 1.5 matches no case and gives an empty
// string, which leaves the term printed without a unit.
QString TermUnitLabel(double termUnitsPerYear) {
  if (termUnitsPerYear == 1) return QStringLiteral(" yrs");
  if (termUnitsPerYear == 12) return QStringLiteral(" mnths");
  if (termUnitsPerYear > 12) return QStringLiteral(" weeks");
  return QString();
}

void PrintLoanValuesReport(Printer& printer, LoanValues loan,
                           const std::function<QString()>& loanTitle) {
  const QString termUnit = TermUnitLabel(loan.TermUnitsPerYear);
  PrintReportJob(printer, [&](PrinterTextChannel& channel) {
    channel.SetFont(8, QStringLiteral("Helvetica"));
    for (int line = 1; line <= 4; ++line) WriteLine(channel, {QStringLiteral(" ")});
    const QString heading = ReportText(kHeadingStart) + ReportText(kLoanCalcVersion);
    WriteLine(channel, {heading.leftJustified(kHeadingWidth) + ReportText(kOwnerNotice)});
    WriteLine(channel);
    WriteLine(channel);
    channel.SetFont(10, QStringLiteral("Helvetica"));
    WriteLine(channel);
    WriteLine(channel);
    // The indent is written before loanTitle is called, so a title that throws leaves these blanks
    // already passed to the channel.
    channel.WriteText(QString(12, u' '));
    WriteLine(channel, {loanTitle()});
    WriteLine(channel);
    WriteLine(channel, {ReportText(kAmountLabel), Fixed(loan.Principal, 8, 2)});
    WriteLine(channel,
              {ReportText(kRateLabel), Fixed(loan.InterestRate, 4, 2), QStringLiteral("%")});
    WriteLine(channel, {ReportText(kTermLabel), Fixed(loan.Term, 5, 1), termUnit});
    WriteLine(channel);
    WriteLine(channel, {ReportText(kPaymentLabel), Fixed(loan.Payment, 6, 2)});
  });
}
