#include "reports/printer_text_channel.h"
#include "common/table_case.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "fake_print_surface.h"
#include "printing/printer_faults.h"
#include "qstring_print.h"

namespace {

using table_case::PrintTo;

// Fixed metrics at the reports' two sizes: size 8 draws text 16 high (a line of text advances
// 18) in a font 24 high (an empty line advances 24); size 10 gives 20, 22 and 30.
class ChannelTest : public testing::Test {
 protected:
  void MakePrinter(QSize printable) {
    auto surface = std::make_unique<FakePrintSurface>(log_, printable);
    surface_ = surface.get();
    printer_ = std::make_unique<Printer>(std::move(surface));
    channel_ = std::make_unique<PrinterTextChannel>(*printer_);
  }
  void SetUp() override { MakePrinter({1000, 600}); }

  void Open(int fontSize = 8) {
    channel_->OpenJob();
    channel_->SetFont(fontSize, "Helvetica");
  }
  void Line(const QString& text) {
    channel_->WriteText(text);
    channel_->EndLine();
  }
  const DrawnText& Last() const { return log_->drawn.back(); }

  std::shared_ptr<PrintLog> log_ = std::make_shared<PrintLog>();
  FakePrintSurface* surface_ = nullptr;
  std::unique_ptr<Printer> printer_;
  std::unique_ptr<PrinterTextChannel> channel_;
};

// A line holding text advances by the text's height plus 2, an empty line by the font height of
// the font in force when it ends.
struct AdvanceCase {
  const char* name;
  std::vector<QString> lines;  ///< "@10" switches to size 10 between lines
  int expectedY;               ///< where the line after them begins
};
class LineAdvance : public ChannelTest, public testing::WithParamInterface<AdvanceCase> {};

TEST_P(LineAdvance, NextLineBeginsBelowTheLinesBefore) {
  Open();
  for (const QString& line : GetParam().lines) {
    if (line.startsWith(u'@')) {
      channel_->SetFont(line.mid(1).toInt(), "Helvetica");
    } else {
      Line(line);
    }
  }
  Line("X");
  EXPECT_EQ(Last().y, GetParam().expectedY);
  EXPECT_EQ(Last().x, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Channel, LineAdvance,
    testing::Values(AdvanceCase{"TextLine", {"abc"}, 18}, AdvanceCase{"BlankOnlyLine", {" "}, 18},
                    AdvanceCase{"EmptyLine", {""}, 24},
                    AdvanceCase{"EmptyLineInLargerFont", {"@10", ""}, 30},
                    AdvanceCase{"FontChangedAfterText", {"abc", "@10", ""}, 18 + 30},
                    AdvanceCase{"TextThenEmptyThenText", {"a", "", "b"}, 18 + 24 + 18}),
    table_case::CaseName());

TEST_F(ChannelTest, TextWiderThanThePageIsCutAndGoesOnAtTheNextLine) {
  MakePrinter({400, 600});  // 50 characters of size 8
  Open();
  const QString text =
      "The lazy brown dog sleeps under an old oak tree beyond the mossy stone wall";
  Line(text);
  Line("next");
  const std::vector<PrintedLine> expected = {
      {1, 0, text.left(50)}, {1, 18, text.mid(50)}, {1, 36, "next"}};
  EXPECT_EQ(PrintedLines(*log_), expected);
  EXPECT_TRUE(text.left(50).endsWith(" be")) << "the cut falls inside a word";
}

// A line too wide is cut at the longest start that fits, also where its characters are of very
// different widths ("i" 1 pixel, "x" 8), so that the average width points far from the cut, and
// never between the two halves of a character.
struct CutCase {
  const char* name;
  int width;
  QString text;
  qsizetype firstLine;  ///< how many of its characters the first line holds
};
class LongestStartThatFits : public ChannelTest, public testing::WithParamInterface<CutCase> {};

TEST_P(LongestStartThatFits, IsTheFirstLine) {
  const CutCase& c = GetParam();
  MakePrinter({c.width, 600});
  Open();
  Line(c.text);
  const std::vector<PrintedLine> expected = {{1, 0, c.text.left(c.firstLine)},
                                             {1, 18, c.text.mid(c.firstLine)}};
  EXPECT_EQ(PrintedLines(*log_), expected);
}

const QString kEmoji = QStringLiteral("\U0001F600");  // two halves, 16 pixels

INSTANTIATE_TEST_SUITE_P(
    Channel, LongestStartThatFits,
    testing::Values(
        // 50 + 6 * 8 = 98 of 100 pixels: the average width points at character 46.
        CutCase{"NarrowThenWide", 100, QString(50, u'i') + QString(10, u'x'), 56},
        // 12 * 8 + 4 = 100 of 100 pixels: the average width points at character 42.
        CutCase{"WideThenNarrow", 100, QString(12, u'x') + QString(50, u'i'), 16},
        // 96 pixels; the emoji's first half would end at 104.
        CutCase{"BeforeATwoHalfCharacter", 105, QString(12, u'x') + kEmoji + QString(5, u'x'), 12},
        CutCase{"AfterATwoHalfCharacter", 112, QString(12, u'x') + kEmoji + QString(5, u'x'), 14}),
    table_case::CaseName());

TEST_F(ChannelTest, TextGoesOnWhereThePreviousPieceEndedAndWrapsFromThere) {
  MakePrinter({400, 600});
  Open();
  channel_->WriteText("0123456789");
  channel_->WriteText("\r");  // drawn now, the line goes on at x = 80
  Line(QString(45, u'x'));
  ASSERT_EQ(log_->drawn.size(), 3u);
  EXPECT_EQ(log_->drawn[1].x, 80);
  EXPECT_EQ(log_->drawn[1].text, QString(40, u'x'));
  EXPECT_EQ(log_->drawn[2].y, 18);
  EXPECT_EQ(log_->drawn[2].text, QString(5, u'x'));
}

void ExpectPrinterFault(const std::function<void()>& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no fault, expected \"" << message << "\"";
  } catch (const EPrinter& fault) {
    EXPECT_EQ(fault.Message(), message);
  }
}

TEST_F(ChannelTest, ACharacterWiderThanTheWholePageIsStillPrinted) {
  MakePrinter({400, 600});  // half as wide as the ligature, 800 pixels at size 8
  Open();
  Line(QStringLiteral("a\uFDFDb"));
  const std::vector<PrintedLine> expected = {
      {1, 0, "a"}, {1, 18, QStringLiteral("\uFDFD")}, {1, 36, "b"}};
  EXPECT_EQ(PrintedLines(*log_), expected);
}

// Paper without room for two lines of text one below the other, each as wide as a tab stop,
// ends the job as soon as the report sets its font, and nothing is printed.
struct RoomCase {
  const char* name;
  QSize printable;
  bool fits;
};
class RoomForLines : public ChannelTest, public testing::WithParamInterface<RoomCase> {};

TEST_P(RoomForLines, TooLittleRoomEndsTheJobUnprinted) {
  const RoomCase& c = GetParam();
  MakePrinter(c.printable);
  channel_->OpenJob();
  if (c.fits) {
    channel_->SetFont(8, "Helvetica");
    Line("x");
    channel_->CloseJob();
    EXPECT_EQ(log_->jobsEnded, 1);
    return;
  }
  ExpectPrinterFault([&] { channel_->SetFont(8, "Helvetica"); },
                     "The report cannot be printed: the printable area of the printer's paper is "
                     "too small to hold a line of it");
  EXPECT_FALSE(printer_->Printing());
  EXPECT_EQ(log_->jobsAbandoned, 1);
  EXPECT_EQ(log_->jobsEnded, 0);
  EXPECT_TRUE(log_->drawn.empty());
  // The printer is free for the next job, and the channel has nothing left to end.
  channel_.reset();
  EXPECT_EQ(log_->jobsEnded, 0);
}

// At size 8 a line of text takes 18 pixels and a tab stop 64.
INSTANTIATE_TEST_SUITE_P(Channel, RoomForLines,
                         testing::Values(RoomCase{"ThreeLinesHighAndOneStopWide", {64, 54}, true},
                                         RoomCase{"OnePixelTooLow", {1000, 53}, false},
                                         RoomCase{"OnePixelTooNarrow", {63, 600}, false}),
                         table_case::CaseName());

// A new page begins when a line with text leaves less than two of its own lines below it, or
// when an empty line reaches past the bottom.
struct BreakCase {
  const char* name;
  int pageHeight;
  int lines;
  bool empty;
  int expectedPage;  ///< of the text line written after them
  int expectedY;
};
class PageBreak : public ChannelTest, public testing::WithParamInterface<BreakCase> {};

TEST_P(PageBreak, NewPageBeginsAtTheTop) {
  const BreakCase& c = GetParam();
  MakePrinter({1000, c.pageHeight});
  Open();
  for (int i = 0; i < c.lines; ++i) Line(c.empty ? "" : "text");
  Line("X");
  EXPECT_EQ(Last().page, c.expectedPage);
  EXPECT_EQ(Last().y, c.expectedY);
}

INSTANTIATE_TEST_SUITE_P(
    Channel, PageBreak,
    testing::Values(
        // 100 high: a text line ending at y > 100 - 2 * 18 = 64 breaks the page.
        BreakCase{"FourTextLinesFit", 100, 3, false, 1, 54},
        BreakCase{"FourthTextLineEndsPastTheLimit", 100, 4, false, 2, 0},
        BreakCase{"TextLineEndingExactlyAtTheLimit", 90, 3, false, 1, 54},
        BreakCase{"EmptyLinesUpToTheBottom", 96, 4, true, 1, 96},
        BreakCase{"EmptyLinePastTheBottom", 95, 4, true, 2, 0}),
    table_case::CaseName());

// Each written piece is drawn in the reading direction that a text box gives it, one run per
// piece and line, whatever its length; a piece that wraps keeps its direction on every line.
struct RunCase {
  const char* name;
  int pageWidth;
  std::vector<QString> pieces;  ///< written one after the other, then the line is ended
  struct Run {
    int x;
    int y;
    QString text;
    Qt::LayoutDirection direction;
  };
  std::vector<Run> expected;
};

class ReadingDirection : public ChannelTest, public testing::WithParamInterface<RunCase> {};

TEST_P(ReadingDirection, EachPieceIsDrawnInOneRunPerLine) {
  const RunCase& c = GetParam();
  MakePrinter({c.pageWidth, 600});
  Open();
  for (const QString& piece : c.pieces) channel_->WriteText(piece);
  channel_->EndLine();
  ASSERT_EQ(log_->drawn.size(), c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    EXPECT_EQ(log_->drawn[i].x, c.expected[i].x);
    EXPECT_EQ(log_->drawn[i].y, c.expected[i].y);
    EXPECT_EQ(log_->drawn[i].text, c.expected[i].text);
    EXPECT_EQ(log_->drawn[i].direction, c.expected[i].direction);
  }
}

const QString kBlanks12(12, u' ');
const QString kShalom = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd");  // Hebrew "shalom"
const QString kOlam = QString::fromUtf8("\u05e2\u05d5\u05dc\u05dd");    // Hebrew "olam"
const QString kQard = QString::fromUtf8("\u0642\u0631\u0636");          // Arabic "qard"
// Hebrew words of four letters, each followed by a blank.
QString HebrewWords(int count) {
  QString words;
  for (int i = 0; i < count; ++i) words += (i % 2 == 0 ? kShalom : kOlam) + u' ';
  return words;
}
constexpr auto kLtr = Qt::LeftToRight;
constexpr auto kRtl = Qt::RightToLeft;

INSTANTIATE_TEST_SUITE_P(
    Channel, ReadingDirection,
    testing::Values(
        RunCase{"LatinPiecesShareOneRun",
                1000,
                {kBlanks12, "Car loan"},
                {{0, 0, kBlanks12 + "Car loan", kLtr}}},
        RunCase{"HebrewTitleAfterTheIndent",
                1000,
                {kBlanks12, kShalom + u' ' + kOlam},
                {{0, 0, kBlanks12, kLtr}, {96, 0, kShalom + u' ' + kOlam, kRtl}}},
        RunCase{"ArabicTitle", 1000, {kQard}, {{0, 0, kQard, kRtl}}},
        RunCase{"HebrewFirstThenLatin",
                1000,
                {kShalom + " Bank 12"},
                {{0, 0, kShalom + " Bank 12", kRtl}}},
        RunCase{"LatinFirstThenHebrew",
                1000,
                {"Bank " + kShalom + " 12"},
                {{0, 0, "Bank " + kShalom + " 12", kLtr}}},
        RunCase{"DigitsTakeTheDirectionOfTheFirstLetter",
                1000,
                {"12 " + kShalom},
                {{0, 0, "12 " + kShalom, kRtl}}},
        RunCase{"PiecesFollowLeftToRight",
                1000,
                {kShalom, " 12"},
                {{0, 0, kShalom, kRtl}, {32, 0, " 12", kLtr}}},
        RunCase{"LatinLongerThanThePendingCapacity",
                100000,
                {QString(100, u'a'), QString(100, u'b')},
                {{0, 0, QString(100, u'a') + QString(100, u'b'), kLtr}}},
        RunCase{"HebrewLongerThanThePendingCapacity",
                100000,
                {kBlanks12, HebrewWords(40)},
                {{0, 0, kBlanks12, kLtr}, {96, 0, HebrewWords(40), kRtl}}},
        // 50 characters to a line: the title's first 38 characters fit after the indent, the
        // line goes on at the left edge, and the part beginning with Latin stays right-to-left.
        RunCase{"WrappedHebrewKeepsItsDirection",
                400,
                {kBlanks12, HebrewWords(7) + "Bank " + HebrewWords(10)},
                {{0, 0, kBlanks12, kLtr},
                 {96, 0, HebrewWords(7) + "Ban", kRtl},
                 {0, 18, "k " + HebrewWords(9) + kOlam.left(3), kRtl},
                 {0, 36, kOlam.mid(3) + u' ', kRtl}}}),
    table_case::CaseName());

// A tab moves to the smallest multiple of 8 average characters (64 pixels here) greater than
// x + 1, and ends the line when that lies beyond the printable width (100 here).
struct TabCase {
  const char* name;
  QString before;
  int expectedX;
  int expectedY;
};
class TabStop : public ChannelTest, public testing::WithParamInterface<TabCase> {};

TEST_P(TabStop, TextAfterTheTabBeginsAtTheStop) {
  MakePrinter({100, 600});
  Open();
  Line(GetParam().before + "\tZ");
  EXPECT_EQ(Last().text, "Z");
  EXPECT_EQ(Last().x, GetParam().expectedX);
  EXPECT_EQ(Last().y, GetParam().expectedY);
}

INSTANTIATE_TEST_SUITE_P(Channel, TabStop,
                         testing::Values(TabCase{"AtLineStart", "", 64, 0},
                                         TabCase{"BeforeTheFirstStop", "abcdefi", 64, 0},
                                         // x = 63: x + 1 reaches 64, and 128 lies past the page
                                         TabCase{"OnePixelShortOfTheStop", "abcdefgiiiiiii", 0, 18},
                                         TabCase{"TwoPixelsShortOfTheStop", "abcdefgiiiiii", 64, 0},
                                         TabCase{"PastTheLastStopEndsTheLine", "abcdefgh", 0, 18}),
                         table_case::CaseName());

TEST_F(ChannelTest, TabStopsFollowTheCurrentFontsAverageWidth) {
  MakePrinter({1000, 600});
  Open(10);
  Line("abcdefgiiiiiii\tZ");  // x = 77: the first stop greater than 78 is 80
  EXPECT_EQ(Last().x, 80);
  Line("abcdefgiiiiiiiii\tZ");  // x = 79: x + 1 reaches the stop 80, so the tab goes on to 160
  EXPECT_EQ(Last().x, 160);
}

// Carriage return draws what is pending and stays on the line; line feed ends the line; form
// feed begins a new page with x and y back at 0.
struct ControlCase {
  const char* name;
  QString text;
  std::vector<PrintedLine> expected;
};
class ControlCharacters : public ChannelTest, public testing::WithParamInterface<ControlCase> {};

TEST_P(ControlCharacters, PlaceTheTextAfterThem) {
  Open();
  channel_->WriteText("  ");  // the line already holds something when the text comes
  channel_->WriteText(GetParam().text);
  channel_->EndLine();
  EXPECT_EQ(PrintedLines(*log_), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Channel, ControlCharacters,
    testing::Values(
        ControlCase{"CarriageReturn", "ab\rcd", {{1, 0, "  abcd"}}},
        ControlCase{"LineFeed", "ab\ncd", {{1, 0, "  ab"}, {1, 18, "cd"}}},
        ControlCase{"FormFeed", "ab\fcd", {{1, 0, "  ab"}, {2, 0, "cd"}}},
        ControlCase{"EmptyLinesFromLineFeeds", "ab\n\ncd", {{1, 0, "  ab"}, {1, 18 + 24, "cd"}}}),
    table_case::CaseName());

TEST_F(ChannelTest, CarriageReturnKeepsThePositionOfTheDrawnText) {
  Open();
  Line("ab\rcd");
  ASSERT_EQ(log_->drawn.size(), 2u);
  EXPECT_EQ(log_->drawn[1].x, 16);
  EXPECT_EQ(log_->drawn[1].y, 0);
}

TEST_F(ChannelTest, CloseJobDrawsPendingTextAndEndsTheJob) {
  Open();
  channel_->WriteText("tail");
  channel_->CloseJob();
  ASSERT_EQ(log_->drawn.size(), 1u);
  EXPECT_EQ(log_->drawn[0].text, "tail");
  EXPECT_EQ(log_->jobsEnded, 1);
  EXPECT_FALSE(printer_->Printing());
}

TEST_F(ChannelTest, CloseJobEndsAPageWithNothingOnIt) {
  Open();
  channel_->CloseJob();
  EXPECT_EQ(log_->jobsEnded, 1);
  EXPECT_EQ(log_->pagesPerJob, std::vector<int>{1});
}

TEST_F(ChannelTest, NothingIsDrawnWhileNoJobIsOpen) {
  const std::string message = "Printer is not currently printing";
  ExpectPrinterFault([&] { channel_->WriteText("x"); }, message);
  ExpectPrinterFault([&] { channel_->EndLine(); }, message);
  ExpectPrinterFault([&] { channel_->CloseJob(); }, message);
  ExpectPrinterFault([&] { printer_->DrawText(0, 0, "x", Qt::LeftToRight); }, message);
  ExpectPrinterFault([&] { printer_->NewPage(); }, message);
  ExpectPrinterFault([&] { printer_->EndJob(); }, message);
  EXPECT_EQ(log_->jobsBegun, 0);
  EXPECT_TRUE(log_->drawn.empty());
}

TEST_F(ChannelTest, ASecondJobIsRefusedWhileOneIsOpenAndTheFirstGoesOn) {
  Open();
  PrinterTextChannel second(*printer_);
  ExpectPrinterFault([&] { second.OpenJob(); }, "Printing in progress");
  Line("still printing");
  channel_->CloseJob();
  EXPECT_EQ(log_->jobsBegun, 1);
  EXPECT_EQ(Last().text, "still printing");
  second.OpenJob();  // free again once the first has ended
  second.CloseJob();
  EXPECT_EQ(log_->jobsBegun, 2);
}

TEST_F(ChannelTest, TheFontOfOneJobIsStillSetAtTheStartOfTheNext) {
  Open(10);
  channel_->CloseJob();
  PrinterTextChannel next(*printer_);
  next.OpenJob();
  next.WriteText("x");
  next.EndLine();
  next.CloseJob();
  EXPECT_EQ(Last().fontSize, 10);
}

TEST_F(ChannelTest, AChannelLeftOpenByAFaultFreesThePrinter) {
  {
    PrinterTextChannel abandoned(*printer_);
    abandoned.OpenJob();
  }
  EXPECT_FALSE(printer_->Printing());
  EXPECT_EQ(log_->jobsEnded, 1);
}

}  // namespace
