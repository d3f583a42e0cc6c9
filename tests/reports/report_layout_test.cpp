// The two reports' lines, exactly as written to the printer, on a fake printer with fixed
// metrics (see fake_print_surface.h): size 8 text lines advance 18 and empty lines 24, size 10
// text lines 22 and empty lines 30.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/expected_report_lines.h"
#include "common/report_title.h"
#include "common/table_case.h"
#include "common/test_loans.h"
#include "fake_print_surface.h"
#include "loan/amortization_rows.h"
#include "loan/schedule_faults.h"
#include "printing/printer_faults.h"
#include "qstring_print.h"
#include "reports/amortization_schedule.h"
#include "reports/loan_values_report.h"

namespace {

using table_case::PrintTo;

class ReportTest : public testing::Test {
 protected:
  void MakePrinter(QSize printable) {
    auto surface = std::make_unique<FakePrintSurface>(log_, printable);
    printer_ = std::make_unique<Printer>(std::move(surface));
  }
  void SetUp() override { MakePrinter({2000, 2000}); }

  std::shared_ptr<PrintLog> log_ = std::make_shared<PrintLog>();
  std::unique_ptr<Printer> printer_;
};

// The loan values report: every line's text and place.
class LoanValuesLines : public ReportTest,
                        public testing::WithParamInterface<ExpectedLoanValues> {};

TEST_P(LoanValuesLines, HoldTheExactTexts) {
  const ExpectedLoanValues& c = GetParam();
  PrintLoanValuesReport(*printer_, c.loan, Title(c.title));
  // Lines 1-4 and 10-16 advance by their text height + 2; 6-9 and 11, 15 by the font height.
  const std::vector<PrintedLine> expected = {{1, 0, " "},
                                             {1, 18, " "},
                                             {1, 36, " "},
                                             {1, 54, " "},
                                             {1, 72, kLoanValuesLine5},
                                             {1, 198, QString(12, u' ') + c.title},
                                             {1, 250, c.line12},
                                             {1, 272, c.line13},
                                             {1, 294, c.line14},
                                             {1, 346, c.line16}};
  EXPECT_EQ(PrintedLines(*log_), expected);
  EXPECT_EQ(log_->jobsEnded, 1);
  EXPECT_EQ(log_->pagesPerJob, std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(Report, LoanValuesLines, testing::ValuesIn(ExpectedLoanValuesReports()),
                         table_case::CaseName());

TEST_F(ReportTest, LoanValuesUseHelvetica8ThenHelvetica10) {
  PrintLoanValuesReport(*printer_, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title("t"));
  std::vector<int> sizes;
  for (const DrawnText& piece : log_->drawn) sizes.push_back(piece.fontSize);
  // Lines 1 to 5, then 10, 12, 13, 14 and 16: empty lines draw nothing.
  EXPECT_EQ(sizes, (std::vector<int>{8, 8, 8, 8, 8, 10, 10, 10, 10, 10}));
}

TEST_F(ReportTest, AnOverWideTitleWrapsAndMovesTheLaterLinesDown) {
  MakePrinter({1000, 2000});  // 100 characters of size 10
  const QString title = QString("Mortgage on the old house by the lake, ").repeated(4);  // 156
  PrintLoanValuesReport(*printer_, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title(title));
  const std::vector<PrintedLine> lines = PrintedLines(*log_);
  ASSERT_EQ(lines.size(), 11u);
  const QString full = QString(12, u' ') + title;
  EXPECT_EQ(lines[5], (PrintedLine{1, 198, full.left(100)}));
  EXPECT_EQ(lines[6], (PrintedLine{1, 220, full.mid(100)}));
  EXPECT_TRUE(full.left(100).endsWith(" o") && full.mid(100).startsWith("n the"))
      << "cut in the middle of a word";
  EXPECT_EQ(lines[7].y, 250 + 22);
  EXPECT_EQ(lines[10].y, 346 + 22);
}

TEST_F(ReportTest, LoanValuesTitleIsReadWhenItsLineIsWritten) {
  int linesBeforeTitle = -1;
  PrintLoanValuesReport(*printer_, ValuesLoan(1000, 12, 0.5, 1, 172.55), [&] {
    linesBeforeTitle = static_cast<int>(log_->drawn.size());
    return QString("t");
  });
  EXPECT_EQ(linesBeforeTitle, 5);
}

// A fault once the job is open closes the job: what was drawn is printed, the printer is free.
TEST_F(ReportTest, AFaultInALoanValuesReportPrintsWhatWasDrawn) {
  EXPECT_THROW(PrintLoanValuesReport(*printer_, ValuesLoan(1000, 12, 0.5, 1, 172.55),
                                     []() -> QString { throw EOverflow(); }),
               EOverflow);
  EXPECT_EQ(log_->jobsEnded, 1);
  EXPECT_EQ(log_->drawn.size(), 6u) << "lines 1 to 5 and the twelve blanks before the title";
  EXPECT_FALSE(printer_->Printing());
}

TEST_F(ReportTest, AFaultInTheScheduleAfterOpeningPrintsWhatWasDrawn) {
  LoanValues loan;
  loan.Principal = 1000;
  loan.PeriodRate = 0.01;
  loan.Payment = 172.55;
  EXPECT_THROW(PrintAmortizationSchedule(*printer_, loan,
                                         []() -> QString { throw std::runtime_error("t"); }),
               std::runtime_error);
  EXPECT_EQ(log_->jobsEnded, 1);
  EXPECT_FALSE(printer_->Printing());
}

// Rebuilds the lines from line 5 on, empty lines included, from the heights in between.
std::vector<QString> LinesFrom5(const std::vector<PrintedLine>& printed) {
  std::vector<QString> lines;
  for (std::size_t i = 4; i < printed.size(); ++i) {
    if (i > 4) {
      const int gap = printed[i].y - printed[i - 1].y;
      EXPECT_EQ((gap - 18) % 24, 0) << "at " << printed[i].text.toStdString();
      for (int empty = 0; empty < (gap - 18) / 24; ++empty) lines.emplace_back();
    }
    lines.push_back(printed[i].text);
  }
  return lines;
}

class ScheduleLines : public ReportTest, public testing::WithParamInterface<ExpectedSchedule> {};

TEST_P(ScheduleLines, HoldTheExactTexts) {
  const ExpectedSchedule& c = GetParam();
  PrintAmortizationSchedule(*printer_, c.loan, Title("House"));
  const std::vector<PrintedLine> printed = PrintedLines(*log_);
  ASSERT_GE(printed.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(printed[i], (PrintedLine{1, 18 * i, " "}));
  EXPECT_EQ(LinesFrom5(printed), c.lines);
  for (const DrawnText& piece : log_->drawn) EXPECT_EQ(piece.fontSize, 8);
  EXPECT_EQ(log_->jobsEnded, 1);
}

INSTANTIATE_TEST_SUITE_P(Report, ScheduleLines, testing::ValuesIn(ExpectedSchedules()),
                         table_case::CaseName());

TEST_F(ReportTest, RowLinesAre108CharactersUnlessAValueOverflowsItsWidth) {
  EXPECT_EQ(ScheduleRow("6", "172.54", "1.71", "170.83", "0.00").size(), 108);
  EXPECT_EQ(ScheduleRow("1", "1000.00", "10.00", "990.00", "10.00").size(), 109);
  EXPECT_EQ(kColumnHeadings.size(), 83);
}

TEST_F(ReportTest, ALongScheduleGoesOnAtTheTopOfTheNextPageWithNothingRepeated) {
  MakePrinter({2000, 400});  // a page ends once a text line ends below y = 400 - 2 * 18
  LoanValues loan;
  loan.Principal = 1000;
  loan.PeriodRate = 0.01;
  loan.Payment = 30;
  PrintAmortizationSchedule(*printer_, loan, Title("House"));
  const std::vector<PrintedLine> lines = PrintedLines(*log_);
  ASSERT_GT(log_->pagesPerJob.at(0), 1);
  std::size_t first = 0;
  while (lines[first].page == 1) ++first;
  EXPECT_EQ(lines[first].y, 0);
  EXPECT_TRUE(lines[first - 1].text.startsWith(ScheduleRow("11", "30.00", "", "", "").left(14)));
  EXPECT_TRUE(lines[first].text.startsWith(ScheduleRow("12", "30.00", "", "", "").left(14)));
  for (std::size_t i = first; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].text, kColumnHeadings);
    EXPECT_NE(lines[i].text, kScheduleTitle);
  }
}

// A report that would take more than 1,000 pages of the printer's paper is refused, with its page
// count, and nothing of it is printed: it is drawn as it is laid out up to the 1,000th page, and
// only counted past it. On paper 1000 x 54, which holds two lines of size 8 text, a
// schedule of a loan without interest takes 4 pages for its first lines, then one for every two
// rows, and one more, empty, when the last page is full.
struct PageRuleCase {
  const char* name;
  int rows;
  int pages;
  bool refused;
};
class PageRule : public ReportTest, public testing::WithParamInterface<PageRuleCase> {};

TEST_P(PageRule, RefusesMoreThanAThousandPagesAndPrintsNothing) {
  const PageRuleCase& c = GetParam();
  MakePrinter({1000, 54});
  const LoanValues loan = ScheduleLoan(c.rows, 0, 1, 0);
  ASSERT_EQ(ScheduleRows(loan).size(), static_cast<std::size_t>(c.rows));
  if (!c.refused) {
    PrintAmortizationSchedule(*printer_, loan, Title("House"));
    EXPECT_EQ(log_->pagesPerJob, std::vector<int>{c.pages});
    EXPECT_EQ(log_->drawn.size(), static_cast<std::size_t>(c.rows + 7));
    return;
  }
  try {
    PrintAmortizationSchedule(*printer_, loan, Title("House"));
    ADD_FAILURE() << "printed";
  } catch (const EPrinter& fault) {
    EXPECT_EQ(fault.Message(), "The report cannot be printed: it would take " +
                                   std::to_string(c.pages) +
                                   " pages of the printer's paper, more than the 1000 that any "
                                   "report needs on office paper; the paper is too small for it");
  }
  EXPECT_EQ(log_->jobsAbandoned, 1);
  EXPECT_EQ(log_->jobsEnded, 0);
  EXPECT_EQ(log_->page, 1000) << "pages begun on the printer";
  EXPECT_FALSE(printer_->Printing());
}

INSTANTIATE_TEST_SUITE_P(Report, PageRule,
                         testing::Values(PageRuleCase{"TwelveRows", 12, 11, false},
                                         PageRuleCase{"AThousandPages", 1991, 1000, false},
                                         PageRuleCase{"OnePageMore", 1993, 1001, true},
                                         PageRuleCase{"ACenturyOfWeeks", 5220, 2615, true}),
                         table_case::CaseName());

TEST_F(ReportTest, PrintingTwiceGivesTheSameLines) {
  LoanValues loan;
  loan.Principal = 1000;
  loan.PeriodRate = 0.01;
  loan.Payment = 172.55;
  PrintAmortizationSchedule(*printer_, loan, Title("House"));
  PrintAmortizationSchedule(*printer_, loan, Title("House"));
  EXPECT_EQ(PrintedLines(*log_, 1), PrintedLines(*log_, 2));
}

TEST_F(ReportTest, ARefusedScheduleOpensNoJob) {
  LoanValues loan;
  loan.Principal = 1000;
  loan.PeriodRate = 0.01;
  loan.Payment = 10;
  EXPECT_THROW(PrintAmortizationSchedule(*printer_, loan, Title("House")), EScheduleRefused);
  EXPECT_EQ(log_->jobsBegun, 0);
}

}  // namespace
