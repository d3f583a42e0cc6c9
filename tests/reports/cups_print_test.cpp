// Both reports printed for real: through Qt to the private CUPS queue that scripts/cups-private
// starts around this binary, and read back from the PDF the queue writes. pdftotext keeps no
// runs of blanks, so every word's left edge is compared with where the printed text puts it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <map>
#include <memory>
#include <thread>

#include "common/cups_printer.h"
#include "common/expected_report_lines.h"
#include "common/pdf_lines.h"
#include "common/private_cups.h"
#include "common/report_title.h"
#include "common/run_tool.h"
#include "common/table_case.h"
#include "common/test_loans.h"
#include "loan/amortization_rows.h"
#include "measuring_printer.h"
#include "printing/cups_queue.h"
#include "printing/printer_faults.h"
#include "qstring_print.h"
#include "reports/amortization_schedule.h"
#include "reports/loan_values_report.h"

namespace {

using table_case::PrintTo;

// pdftotext's word boxes follow the fractional advances that Qt draws with: a word lies within
// 0.01 point of where the text before it ends. A blank is more than 2 points wide.
constexpr double kWordTolerance = 0.01;
// A line's top lies where its baseline was drawn less the ascent that the PDF records for the
// face, which has three decimals.
constexpr double kTopTolerance = 0.04;

class CupsPrintTest : public MeasuringPrinterTest {
 protected:
  void SetUp() override { ForgetCupsOutput(); }

  static QFont Font(int size) {
    QFont font("Helvetica");
    font.setPixelSize(static_cast<int>(std::lround(size * measure_->logicalDpiY() / 72.0)));
    return font;
  }
  static double Points(double pixels) { return pixels * 72 / measure_->logicalDpiY(); }
  static QRectF Printable() { return measure_->pageLayout().paintRect(QPageLayout::Point); }
  /// The height of a text line and of the font, in device pixels.
  static int TextHeight(int size) {
    return QFontMetrics(Font(size), measure_).size(Qt::TextSingleLine, "x").height();
  }
  static int FontHeight(int size) {
    const QFontMetrics metrics(Font(size), measure_);
    return metrics.ascent() + metrics.descent();
  }

  /// Checks that pdf shows printed, drawn in one piece at the left edge: the same words, each
  /// where the text before it ends.
  static void ExpectLine(const PdfLine& pdf, const QString& printed, int size) {
    SCOPED_TRACE("line \"" + printed.toStdString() + "\"");
    const QFontMetricsF metrics(Font(size), measure_);
    std::vector<std::pair<qsizetype, QString>> words;
    for (qsizetype i = 0; i < printed.size();) {
      if (printed[i] == u' ') {
        ++i;
        continue;
      }
      qsizetype end = printed.indexOf(u' ', i);
      if (end < 0) end = printed.size();
      words.emplace_back(i, printed.mid(i, end - i));
      i = end;
    }
    ASSERT_EQ(pdf.words.size(), words.size()) << pdf.Text().toStdString();
    for (std::size_t w = 0; w < words.size(); ++w) {
      EXPECT_EQ(pdf.words[w].text, words[w].second);
      const double x =
          Printable().left() + Points(metrics.horizontalAdvance(printed.left(words[w].first)));
      EXPECT_NEAR(pdf.words[w].xMin, x, kWordTolerance) << words[w].second.toStdString();
    }
  }

  /// The font ascent, in em, that the PDF records for the face, worked out from a line drawn
  /// with its top top pixels below the printable area's. pdftotext puts a word's top that far
  /// above its baseline, and Qt versions record different ascents for the same face (Qt 6.4 the
  /// font's own line ascent, Qt 6.8 a smaller one), so tops are compared through it.
  static double RecordedAscent(const PdfLine& line, int top, int size) {
    const double ascent = (Baseline(top, size) - line.top) / Points(Font(size).pixelSize());
    EXPECT_GT(ascent, 0.5) << "a word's box reaches up from its baseline by about a line";
    EXPECT_LT(ascent, 1.2);
    return ascent;
  }

  /// Checks that line was drawn with its top top pixels below the printable area's, given the
  /// ascent the PDF records.
  static void ExpectTop(const PdfLine& line, int top, int size, double ascent) {
    EXPECT_NEAR(line.top, Baseline(top, size) - ascent * Points(Font(size).pixelSize()),
                kTopTolerance)
        << line.Text().toStdString();
  }

  /// Where a line drawn with its top top pixels below the printable area's has its baseline.
  static double Baseline(int top, int size) {
    return Printable().top() + Points(top + QFontMetrics(Font(size), measure_).ascent());
  }

  static std::vector<PdfLine> PrintedPdf() {
    EXPECT_TRUE(WaitForPrintedOutput()) << "no output from the private queue";
    return ReadPdfLines(CupsOutput());
  }
};

// The loan values report: lines 5, 10, 12, 13, 14 and 16 (the others hold blanks or nothing).
class LoanValuesOnPaper : public CupsPrintTest,
                          public testing::WithParamInterface<ExpectedLoanValues> {};

TEST_P(LoanValuesOnPaper, LinesAndPlaces) {
  const ExpectedLoanValues& c = GetParam();
  CupsPrinter printer;
  PrintLoanValuesReport(printer, c.loan, Title(c.title));
  const std::vector<PdfLine> lines = PrintedPdf();
  const bool titled = !c.title.isEmpty();
  ASSERT_EQ(lines.size(), titled ? 6u : 5u);

  ExpectLine(lines[0], kLoanValuesLine5, 8);
  std::size_t next = 1;
  if (titled) ExpectLine(lines[next++], QString(12, u' ') + c.title, 10);
  ExpectLine(lines[next++], c.line12, 10);
  ExpectLine(lines[next++], c.line13, 10);
  ExpectLine(lines[next++], c.line14, 10);
  ExpectLine(lines[next++], c.line16, 10);

  const int h8 = TextHeight(8), c8 = FontHeight(8), h10 = TextHeight(10), c10 = FontHeight(10);
  const int line5 = 4 * (h8 + 2);
  const int line10 = 5 * (h8 + 2) + 2 * c8 + 2 * c10;
  // Line 10 is a line with text even when the title is empty: it advances by h10 + 2.
  const int line12 = line10 + (h10 + 2) + c10;
  const double ascent = RecordedAscent(lines[0], line5, 8);
  if (titled) ExpectTop(lines[1], line10, 10, ascent);
  ExpectTop(lines[titled ? 2 : 1], line12, 10, ascent);
  ExpectTop(lines.back(), line12 + 3 * (h10 + 2) + c10, 10, ascent);
}

INSTANTIATE_TEST_SUITE_P(Cups, LoanValuesOnPaper, testing::ValuesIn(ExpectedLoanValuesReports()),
                         table_case::CaseName());

// The schedule: the lines from line 5 on that hold words.

class ScheduleOnPaper : public CupsPrintTest,
                        public testing::WithParamInterface<ExpectedSchedule> {};

TEST_P(ScheduleOnPaper, Lines) {
  CupsPrinter printer;
  PrintAmortizationSchedule(printer, GetParam().loan, Title("House"));
  const std::vector<PdfLine> lines = PrintedPdf();
  std::vector<QString> expected;
  for (const QString& line : GetParam().lines) {
    if (!line.isEmpty()) expected.push_back(line);
  }
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) ExpectLine(lines[i], expected[i], 8);
}

INSTANTIATE_TEST_SUITE_P(Cups, ScheduleOnPaper, testing::ValuesIn(ExpectedSchedules()),
                         table_case::CaseName());

TEST_F(CupsPrintTest, ALongScheduleGoesOnAtTheTopOfEachNewPage) {
  CupsPrinter printer;
  PrintAmortizationSchedule(printer, ScheduleLoan(100000, 0.005, 600, 0), Title("House"));
  const std::vector<PdfLine> lines = PrintedPdf();
  ASSERT_GT(lines.back().page, 2);
  ASSERT_EQ(lines[2].Text(), QString(kColumnHeadings).simplified());
  const double firstLineTop = lines[0].top - Points(4 * (TextHeight(8) + 2));
  int number = 0;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i) + ": " + lines[i].Text().toStdString());
    ASSERT_FALSE(lines[i].words.empty());
    EXPECT_EQ(lines[i].words[0].text.toInt(), ++number) << "rows follow on without a gap";
    if (lines[i].page != lines[i - 1].page) {
      EXPECT_NEAR(lines[i].top, firstLineTop, kTopTolerance) << "a new page begins at its top";
    }
  }
  EXPECT_EQ(lines.back().words.back().text, "0.00");
}

TEST_F(CupsPrintTest, PrintingTwiceGivesTheSamePdfText) {
  CupsPrinter printer;
  const LoanValues loan = ScheduleLoan(1000, 0.01, 172.55, 0);
  PrintAmortizationSchedule(printer, loan, Title("House"));
  const std::vector<PdfLine> first = PrintedPdf();
  ForgetCupsOutput();
  PrintAmortizationSchedule(printer, loan, Title("House"));
  const std::vector<PdfLine> second = PrintedPdf();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].Text(), second[i].Text());
    EXPECT_EQ(first[i].top, second[i].top);
  }
}

TEST_F(CupsPrintTest, TheLoanValuesAfterTheScheduleShowTheSamePayment) {
  CupsPrinter printer;
  LoanValues loan = ScheduleLoan(1000, 0.01, 172.55, 0);
  loan.InterestRate = 12;
  loan.Term = 0.5;
  loan.TermUnitsPerYear = 1;
  PrintAmortizationSchedule(printer, loan, Title("House"));
  ASSERT_TRUE(WaitForPrintedOutput());
  ForgetCupsOutput();
  PrintLoanValuesReport(printer, loan, Title("House"));
  ExpectLine(PrintedPdf().back(), "        Payment       :   $172.55", 10);
}

TEST_F(CupsPrintTest, APrintStartedWhileAJobRunsIsRefusedAndTheJobGoesOn) {
  CupsPrinter printer;
  std::vector<std::string> refusals;
  printer.Job().Start(
      WithTitle(&PrintAmortizationSchedule, ScheduleLoan(100000, 0.005, 600, 0), Title("House")));
  // Handled while the schedule is printing, as a button press in the window would be.
  QTimer::singleShot(0, [&] {
    try {
      PrintLoanValuesReport(printer, ValuesLoan(1, 1, 1, 1, 1), Title("intruder"));
    } catch (const EPrinter& fault) {
      refusals.push_back(fault.Message());
    }
  });
  printer.Wait();
  EXPECT_EQ(refusals, std::vector<std::string>{"Printing in progress"});
  const std::vector<PdfLine> lines = PrintedPdf();
  EXPECT_EQ(lines[1].Text(), "House");
  EXPECT_EQ(lines.back().words.back().text, "0.00");
  EXPECT_FALSE(printer.Printing());
}

// Emoji and other symbols in the title reach paper as outline glyphs of a face the PDF embeds
// (Symbola), also where a colour emoji face, which a PDF cannot hold, is installed too.
class SymbolsOnPaper : public CupsPrintTest {
 protected:
  /// How many dark points the printed page has between two words of a line, at 72 dpi.
  static int InkBetween(const PdfWord& left, const PdfWord& right) {
    QTemporaryDir dir;
    const int x = static_cast<int>(left.xMax) + 1;
    const int y = static_cast<int>(std::min(left.yMin, right.yMin));
    const int width = static_cast<int>(right.xMin) - x - 1;
    const int height = static_cast<int>(std::max(left.yMax, right.yMax)) - y + 1;
    if (width <= 0) return -1;
    if (!RunTool("pdftoppm",
                 {"-r", "72", "-gray", "-singlefile", "-f", "1", "-l", "1", "-x",
                  QString::number(x), "-y", QString::number(y), "-W", QString::number(width), "-H",
                  QString::number(height), CupsOutput(), dir.filePath("gap")},
                 30000)
             .exited)
      return -1;
    const QImage gap(dir.filePath("gap.pgm"));
    int ink = 0;
    for (int row = 0; row < gap.height(); ++row) {
      for (int column = 0; column < gap.width(); ++column)
        ink += qGray(gap.pixel(column, row)) < 128;
    }
    return ink;
  }
};

TEST_F(SymbolsOnPaper, EmojiAndSymbolsInTheTitleAreDrawnAsOutlines) {
  const QString title = QString::fromUtf8("A \U0001F697 B \U0001F600 C \u2605 \u2713 \u263A");
  CupsPrinter printer;
  PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title(title));
  std::map<QString, PdfWord> words;
  for (const PdfLine& line : PrintedPdf()) {
    for (const PdfWord& word : line.words) words.emplace(word.text, word);
  }
  for (const char* letter : {"A", "B", "C", "\u2605", "\u2713", "\u263A"}) {
    ASSERT_TRUE(words.count(QString::fromUtf8(letter))) << letter << " is not in the text";
  }
  // Qt writes no text for characters beyond 16 bits; the two emoji are seen on the page.
  EXPECT_GT(InkBetween(words["A"], words["B"]), 10) << "the car is blank";
  EXPECT_GT(InkBetween(words["B"], words["C"]), 10) << "the face is blank";

  const ToolRun fonts = RunTool("pdffonts", {CupsOutput()}, 30000);
  ASSERT_TRUE(fonts.exited);
  const QString list = QString::fromUtf8(fonts.output);
  // Each row: name, type, encoding, embedded, subset, Unicode map, object.
  EXPECT_TRUE(list.contains(QRegularExpression("\\bSymbola +(CID )?TrueType .* yes +\\w+ +yes")))
      << list.toStdString();
  EXPECT_FALSE(list.contains("Type 3")) << list.toStdString();
}

// The printer the user chose with lpoptions, in a home of the test's own, and the options saved
// for it: the report goes where lp sends the same file, with the same options, laid out on the
// saved paper.
class UsersPrinterTest : public CupsPrintTest {
 protected:
  static constexpr const char* kChosen = "users-choice";

  void SetUp() override {
    CupsPrintTest::SetUp();
    ASSERT_TRUE(home_.isValid());
    saved_ = {qgetenv("HOME"), qgetenv("CUPS_SERVERROOT")};
    // As root, lpoptions would write the machine's own /etc/cups/lpoptions without a server
    // root of the test's own.
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(home_.path()));
    output_ = CupsDir() + "/users-choice.pdf";
    QFile::remove(output_);
    ASSERT_TRUE(
        RunCupsClient("lpadmin", {"-p", kChosen, "-v", "file://" + output_, "-m",
                                  "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd", "-E"}));
    ASSERT_TRUE(RunCupsClient("lpoptions", {"-d", kChosen, "-o", "copies=2", "-o",
                                            "sides=two-sided-long-edge", "-o", "media=Legal"}));
  }
  void TearDown() override {
    RunCupsClient("lpadmin", {"-x", kChosen});
    qputenv("HOME", saved_.first);
    qputenv("CUPS_SERVERROOT", saved_.second);
  }

  /// The scheduler's page log entry of the newest job, without its job number and time:
  /// "PRINTER USER total PAGES COPIES ... MEDIA SIDES".
  static QStringList NewestJobLog() {
    const QStringList log = PageLog();
    if (log.isEmpty()) return {};
    QStringList fields = log.back().split(u' ');
    // The job number, and the time in brackets, which holds a blank.
    if (fields.size() > 5) fields.remove(2, 3);
    // The job's name: the file's for lp, none for the program.
    if (fields.size() > 6) fields.remove(fields.size() - 3);
    return fields;
  }

  QTemporaryDir home_;
  std::pair<QByteArray, QByteArray> saved_;
  QString output_;
};

TEST_F(UsersPrinterTest, TheReportGoesWhereLpSendsItWithTheSavedOptions) {
  // LPDEST comes before the user's lpoptions: this copy of the report, on the scheduler's
  // default printer without saved options, is what lp is then given.
  qputenv("LPDEST", qgetenv("LOANCALC_CUPS_QUEUE"));
  {
    CupsPrinter printer;
    PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title("Car loan"));
  }
  qunsetenv("LPDEST");
  ASSERT_TRUE(WaitForPrintedOutput());
  EXPECT_FALSE(QFile::exists(output_)) << "printed on the lpoptions default despite LPDEST";

  CupsPrinter printer;
  PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title("Car loan"));
  ASSERT_TRUE(WaitForIdleScheduler());
  ASSERT_TRUE(QFile::exists(output_)) << "not printed on the printer chosen with lpoptions";
  const QStringList program = NewestJobLog();
  // On Legal paper, 8.5 x 14 inches, which neither A4 nor Letter, the usual defaults, is.
  const ToolRun info = RunTool("pdfinfo", {output_}, 30000);
  ASSERT_TRUE(info.exited);
  EXPECT_TRUE(
      QString::fromUtf8(info.output).contains(QRegularExpression("Page size: +612 x 1008 pts")));

  ASSERT_TRUE(RunCupsClient("lp", {CupsOutput()}));
  ASSERT_TRUE(WaitForIdleScheduler());
  const QStringList lp = NewestJobLog();
  EXPECT_EQ(program, lp);
  // Two copies of one page, two-sided: each copy on a sheet of its own.
  EXPECT_EQ(lp, QStringList({kChosen, "root", "total", "4", "-", "localhost", "Legal",
                             "two-sided-long-edge"}));
}

// A raw queue names no paper, and the document reaches its device as the program made it: the
// report is laid out on the locale's paper, or on the paper the user saved for the queue, and
// the job asks for that paper. (The private scheduler's raw queue logs its jobs but never ends
// them, so the page log is what shows the paper.)
TEST_F(UsersPrinterTest, ARawQueueGetsTheLocalesPaperOrTheSavedOne) {
  ASSERT_TRUE(RunCupsClient("lpadmin", {"-p", "raw", "-v", "file:///dev/null", "-m", "raw", "-E"}));
  qputenv("LPDEST", "raw");
  const auto loggedPaper = [](int job) {
    {
      CupsPrinter printer;
      PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title("Car loan"));
    }
    // Until the scheduler has logged the job-th job of the queue.
    const auto rawJobs = [] {
      const QStringList log = PageLog();
      return std::count_if(log.begin(), log.end(),
                           [](const QString& entry) { return entry.startsWith("raw "); });
    };
    QElapsedTimer clock;
    clock.start();
    while (rawJobs() < job && clock.elapsed() < 30000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return NewestJobLog().value(6);
  };
  const bool us = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
  EXPECT_EQ(loggedPaper(1), us ? "na_letter_8.5x11in" : "iso_a4_210x297mm");
  ASSERT_TRUE(RunCupsClient("lpoptions", {"-p", "raw", "-o", "media=Legal"}));
  EXPECT_EQ(loggedPaper(2), "Legal");
  qunsetenv("LPDEST");
  // Its jobs go with it.
  EXPECT_TRUE(RunCupsClient("lpadmin", {"-x", "raw"}));
}

// A class names no paper of its own, and a job that names none prints on the paper of the member
// that takes it, as lp's jobs do: the report is laid out on that member's paper (Letter, where
// the tests' locale would give A4) and the job names no paper, so its page log entry is lp's.
TEST_F(UsersPrinterTest, AClassPrintsOnItsMembersPaperAsWithLp) {
  const QString memberOutput = CupsDir() + "/member.pdf";
  QFile::remove(memberOutput);
  ASSERT_TRUE(RunCupsClient("lpadmin", {"-p", "member", "-v", "file://" + memberOutput, "-m",
                                        "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd", "-E"}));
  ASSERT_TRUE(RunCupsClient("lpadmin", {"-p", "member", "-c", "cls"}));
  ASSERT_TRUE(RunCupsClient("cupsaccept", {"cls"}));
  ASSERT_TRUE(RunCupsClient("cupsenable", {"cls"}));
  qputenv("LPDEST", "cls");
  struct Removed {
    ~Removed() {
      qunsetenv("LPDEST");
      RunCupsClient("lpadmin", {"-x", "cls"});
      RunCupsClient("lpadmin", {"-x", "member"});
    }
  } removed;
  {
    CupsPrinter printer;
    PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title("Car loan"));
  }
  ASSERT_TRUE(WaitForIdleScheduler());
  const QStringList program = NewestJobLog();
  const ToolRun info = RunTool("pdfinfo", {memberOutput}, 30000);
  ASSERT_TRUE(info.exited);
  EXPECT_TRUE(
      QString::fromUtf8(info.output).contains(QRegularExpression("Page size: +612 x 792 pts")));
  ASSERT_TRUE(RunCupsClient("lp", {memberOutput}));
  ASSERT_TRUE(WaitForIdleScheduler());
  EXPECT_EQ(program, NewestJobLog());
}

// A label printer (62 x 29 mm, from its PPD), made the printer lp would use for the test.
class LabelPrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RunCupsClient(
        "lpadmin", {"-p", "label", "-v", "file://" + output_, "-P", LOANCALC_LABEL_PPD, "-E"}));
    qputenv("LPDEST", "label");
  }
  void TearDown() override {
    qunsetenv("LPDEST");
    EXPECT_TRUE(RunCupsClient("lpadmin", {"-x", "label"}));
  }

  const QString output_ = CupsDir() + "/label.pdf";
};

// A century of weekly payments would take well over a thousand labels: it is refused with its
// page count, and nothing reaches the scheduler.
TEST_F(LabelPrinterTest, ACenturyOfWeeksIsRefusedBeforeAnythingIsSent) {
  LoanValues century = ScheduleLoan(100000, 0.06 / kWeekly, 115.36, 0);
  century.PaymentsPerYear = kWeekly;
  ASSERT_EQ(ScheduleRows(century).size(), 5220u);
  QString fault;
  try {
    CupsPrinter printer;
    PrintAmortizationSchedule(printer, century, Title("House"));
  } catch (const EPrinter& printerFault) {
    fault = QString::fromStdString(printerFault.Message());
  }
  const QRegularExpressionMatch pages =
      QRegularExpression(
          "^The report cannot be printed: it would take (\\d+) pages of the "
          "printer's paper, more than the 1000 that any report needs on office "
          "paper; the paper is too small for it$")
          .match(fault);
  ASSERT_TRUE(pages.hasMatch()) << fault.toStdString();
  EXPECT_GT(pages.captured(1).toInt(), 1000);
  ASSERT_TRUE(WaitForIdleScheduler());
  EXPECT_FALSE(QFile::exists(output_));
  const QStringList log = PageLog();
  EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                           [](const QString& entry) { return entry.startsWith("label "); }));
}

// The hand-over of a job to a scheduler that has stopped answering (SIGSTOP) gives up at its
// deadline, and nothing is printed once the scheduler answers again.
TEST(CupsHandOver, AFrozenSchedulerIsGivenUpAtTheDeadline) {
  ForgetCupsOutput();
  const std::string queue = qEnvironmentVariable("LOANCALC_CUPS_QUEUE").toStdString();
  const int completedBefore = CompletedJobs();
  ASSERT_TRUE(SignalScheduler(SIGSTOP));
  QElapsedTimer clock;
  clock.start();
  const CupsAnswer answer = SubmitCupsJob(
      queue, "%PDF-1.4\n", {}, std::chrono::steady_clock::now() + std::chrono::seconds(2));
  const double seconds = clock.elapsed() / 1000.0;
  ASSERT_TRUE(SignalScheduler(SIGCONT));
  EXPECT_EQ(answer.outcome, CupsAnswer::kTimedOut);
  EXPECT_GE(seconds, 1.9);
  EXPECT_LT(seconds, 5);
  EXPECT_TRUE(WaitForIdleScheduler());
  EXPECT_FALSE(QFile::exists(CupsOutput()));
  EXPECT_EQ(CompletedJobs(), completedBefore);
}

// A right-to-left title longer than a line: pdftotext gives each Hebrew letter as a word of its
// own, so the letters of each line are read from right to left, as a reader of Hebrew does.
TEST_F(CupsPrintTest, ARightToLeftTitleReadsInOrderOnEveryLine) {
  const QString shalom = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd");
  const QString olam = QString::fromUtf8("\u05e2\u05d5\u05dc\u05dd");
  QString title;
  for (int i = 0; i < 34; ++i) title += (i % 2 == 0 ? shalom : olam) + u' ';
  title.chop(1);
  CupsPrinter printer;
  PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title(title));
  const std::vector<PdfLine> lines = PrintedPdf();
  ASSERT_EQ(lines.size(), 7u) << "the title takes two lines";
  QString read;
  for (const std::size_t i : {1u, 2u}) {
    SCOPED_TRACE("line " + std::to_string(i));
    for (auto word = lines[i].words.rbegin(); word != lines[i].words.rend(); ++word) {
      read += word->text;
    }
  }
  EXPECT_EQ(read, QString(title).remove(u' '));
}

// Under "cups-private run --no-printer" and "--no-scheduler".
TEST(NoDefaultPrinter, BothReportsAreRefusedAndTheNextPressLooksAgain) {
  CupsPrinter printer;
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE("press " + std::to_string(press));
    try {
      PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title("t"));
      ADD_FAILURE() << "printed without a default printer";
    } catch (const EPrinter& fault) {
      EXPECT_EQ(fault.Message(), "There is no default printer currently selected");
    }
    try {
      PrintAmortizationSchedule(printer, ScheduleLoan(1000, 0.01, 172.55, 0), Title("t"));
      ADD_FAILURE() << "printed without a default printer";
    } catch (const EPrinter& fault) {
      EXPECT_EQ(fault.Message(), "There is no default printer currently selected");
    }
    EXPECT_FALSE(printer.Printing());
  }
}

// Under "cups-private run --no-printer" only: a printer installed later is found.
TEST(NoDefaultPrinter, APrinterAddedLaterIsFoundAtTheNextPress) {
  CupsPrinter printer;
  EXPECT_THROW(PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title("t")),
               EPrinter);
  ASSERT_TRUE(AddPrivatePrinter());
  PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title("Found"));
  ASSERT_TRUE(WaitForPrintedOutput());
  EXPECT_EQ(ReadPdfLines(CupsOutput()).at(1).Text(), "Found");
}

}  // namespace
