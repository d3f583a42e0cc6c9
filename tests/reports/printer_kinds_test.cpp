// The reports printed on the kinds of printer that users have, each behind the private scheduler
// (scripts/cups-private run --kind KIND), and read back from what the printer received: a PDF as
// it is, PostScript through Ghostscript, PWG raster through CUPS's rastertopdf.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <cmath>
#include <memory>

#include "common/cups_printer.h"
#include "common/expected_report_lines.h"
#include "common/pdf_lines.h"
#include "common/private_cups.h"
#include "common/report_title.h"
#include "common/run_tool.h"
#include "common/test_loans.h"
#include "measuring_printer.h"
#include "qstring_print.h"
#include "reports/amortization_schedule.h"
#include "reports/loan_values_report.h"

namespace {

QString Kind() {
  return qEnvironmentVariable("LOANCALC_CUPS_KIND");
}

/// Runs a program to its end; its standard output, or a failure of the test.
QByteArray ToolOutput(const QString& program, const QStringList& arguments,
                      const QStringList& extraEnvironment = {}) {
  const ToolRun run = RunTool(program, arguments, 60000, extraEnvironment);
  EXPECT_TRUE(run.Succeeded()) << program.toStdString() << ": " << run.errors.toStdString();
  return run.output;
}

/// The paper that the queue's driver gives as its default, in points.
QSizeF QueueDefaultPaper() {
  QFile ppd(CupsDir() + "/ppd/" + qEnvironmentVariable("LOANCALC_CUPS_QUEUE") + ".ppd");
  EXPECT_TRUE(ppd.open(QIODevice::ReadOnly)) << "no driver file for the queue";
  const QString text = QString::fromLatin1(ppd.readAll());
  const QRegularExpressionMatch name =
      QRegularExpression(R"(^\*DefaultPageSize:\s*(\S+))", QRegularExpression::MultilineOption)
          .match(text);
  EXPECT_TRUE(name.hasMatch());
  const QRegularExpressionMatch size =
      QRegularExpression("^\\*PaperDimension " + QRegularExpression::escape(name.captured(1)) +
                             R"re([/:][^"]*"([\d.]+) ([\d.]+)")re",
                         QRegularExpression::MultilineOption)
          .match(text);
  EXPECT_TRUE(size.hasMatch()) << name.captured(1).toStdString();
  return {size.captured(1).toDouble(), size.captured(2).toDouble()};
}

/// What the printer received, as a PDF.
QString OutputAsPdf() {
  const QString output = CupsOutput();
  if (Kind() == "postscript") {
    const QString pdf = CupsDir() + "/from-ps.pdf";
    ToolOutput("gs",
               {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", pdf, output});
    return pdf;
  }
  if (Kind() == "ipp-raster") {
    const QStringList environment{"CONTENT_TYPE=image/pwg-raster",
                                  "FINAL_CONTENT_TYPE=application/pdf"};
    const QString pdf = CupsDir() + "/from-raster.pdf";
    QFile file(pdf);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ToolOutput("/usr/lib/cups/filter/rastertopdf",
                          {"1", "user", "title", "1", "", output}, environment));
    return pdf;
  }
  return output;
}

/// The page count and the size of the first page, in points, that pdfinfo reads.
struct PdfInfo {
  int pages = 0;
  QSizeF pageSize;
};
PdfInfo ReadPdfInfo(const QString& path) {
  PdfInfo info;
  const QString text = QString::fromLatin1(ToolOutput("pdfinfo", {path}));
  const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(text);
  const QRegularExpressionMatch size =
      QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(text);
  if (pages.hasMatch()) info.pages = pages.captured(1).toInt();
  if (size.hasMatch()) info.pageSize = {size.captured(1).toDouble(), size.captured(2).toDouble()};
  return info;
}

/// The pages that the scheduler logged for the last job it completed; -1 when none is listed as
/// completed.
int PagesOfTheCompletedJob() {
  const QString completed = QString::fromLatin1(ToolOutput("lpstat", {"-W", "completed", "-o"}));
  if (completed.trimmed().isEmpty()) return -1;
  return NewestLoggedPages();
}

class PrinterKind : public MeasuringPrinterTest {
 protected:
  void SetUp() override {
    ForgetCupsOutput();
    SCOPED_TRACE("printer kind " + Kind().toStdString());
  }

  /// The pages that the channel's rules give a schedule of rows rows without a balloon: a line
  /// with text advances by its height plus 2, an empty one by the font height, and a page ends
  /// when a line with text leaves less than two of its own lines below it.
  static int SchedulePages(int rows) {
    QFont font("Helvetica");
    font.setPixelSize(static_cast<int>(std::lround(8 * measure_->logicalDpiY() / 72.0)));
    const QFontMetrics metrics(font, measure_);
    const int text = metrics.height() + 2;
    const int empty = metrics.ascent() + metrics.descent();
    const int height = measure_->height();
    // Lines 1-5, an empty line, the title, an empty line, the column headings, the rows.
    std::vector<bool> lines = {true, true, true, true, true, false, true, false, true};
    lines.insert(lines.end(), rows, true);
    int pages = 1;
    int y = 0;
    for (const bool withText : lines) {
      y += withText ? text : empty;
      if (y > height - 2 * (withText ? text : 0)) {
        ++pages;
        y = 0;
      }
    }
    return pages;
  }

  static void ExpectPaperOfTheQueue(const PdfInfo& info) {
    const QSizeF paper = QueueDefaultPaper();
    // Ghostscript and rastertopdf round the page to whole points or pixels.
    EXPECT_NEAR(info.pageSize.width(), paper.width(), 1.0);
    EXPECT_NEAR(info.pageSize.height(), paper.height(), 1.0);
  }
};

TEST_F(PrinterKind, ShortReportCompletesOnOnePageOfTheQueuesPaper) {
  CupsPrinter printer;
  PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title("Car loan"));
  ASSERT_TRUE(WaitForPrintedOutput()) << "nothing reached the printer";
  EXPECT_EQ(PagesOfTheCompletedJob(), 1);
  const PdfInfo info = ReadPdfInfo(OutputAsPdf());
  EXPECT_EQ(info.pages, 1);
  ExpectPaperOfTheQueue(info);
}

TEST_F(PrinterKind, AScheduleTakesThePagesThatThePrintableHeightGives) {
  const LoanValues loan = ScheduleLoan(100000, 0.005, 600, 0);
  const int rows = static_cast<int>(ScheduleRows(loan).size());
  CupsPrinter printer;
  PrintAmortizationSchedule(printer, loan, Title("House"));
  ASSERT_TRUE(WaitForPrintedOutput()) << "nothing reached the printer";
  const int pages = SchedulePages(rows);
  ASSERT_GT(pages, 2);
  EXPECT_EQ(PagesOfTheCompletedJob(), pages);
  const PdfInfo info = ReadPdfInfo(OutputAsPdf());
  EXPECT_EQ(info.pages, pages);
  ExpectPaperOfTheQueue(info);
}

// Needs a text layer: the kinds whose output keeps the text as text.
TEST_F(PrinterKind, TheWorkedScheduleReadsBackLineForLine) {
  const ExpectedSchedule& schedule = ExpectedSchedules().front();
  CupsPrinter printer;
  PrintAmortizationSchedule(printer, schedule.loan, Title("House"));
  ASSERT_TRUE(WaitForPrintedOutput()) << "nothing reached the printer";
  const std::vector<PdfLine> lines = ReadPdfLines(OutputAsPdf());
  std::vector<QString> expected;
  for (const QString& line : schedule.lines) {
    if (!line.isEmpty()) expected.push_back(line.simplified());
  }
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].Text(), expected[i]);
}

// A printer that gets PostScript: the text must reach it as outlines, not as bitmaps.
TEST_F(PrinterKind, TheTextStaysOutlineText) {
  CupsPrinter printer;
  PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title("Car loan"));
  ASSERT_TRUE(WaitForPrintedOutput()) << "nothing reached the printer";
  const QString fonts = QString::fromLatin1(ToolOutput("pdffonts", {OutputAsPdf()}));
  EXPECT_FALSE(fonts.contains("Type 3")) << fonts.toStdString();
  EXPECT_TRUE(fonts.contains("NimbusSans")) << fonts.toStdString();
}

}  // namespace
