// The print buttons of the real window, pressed as a person presses them, with the private CUPS
// scheduler that scripts/cups-private starts around this binary: with its file queue as the
// default printer, with no printer (--no-printer) and with no scheduler at all (--no-scheduler).
#include <QTimer>

#include "common/pdf_lines.h"
#include "common/private_cups.h"
#include "form1_fixture.h"

namespace {

const char* const kValueBoxes[] = {"PrincipalEdit", "TermEdit", "InterestEdit", "PaymentEdit",
                                   "BalloonEdit"};

}  // namespace

class WindowPrintTest : public Form1Fixture {
  Q_OBJECT

  /// The texts and colours of the five value boxes.
  QStringList Boxes() const {
    QStringList boxes;
    for (const char* name : kValueBoxes) {
      const QLineEdit* box = Box(name);
      boxes << box->text() + " " + box->palette().color(QPalette::Base).name();
    }
    return boxes;
  }

  /// Takes the faults shown, as their texts without the box's title.
  QStringList TakeFaultTexts() {
    QStringList texts;
    for (const QString& fault : TakeFaults()) texts << fault.section(QStringLiteral(": "), 1);
    return texts;
  }

  /// The lines of the PDF the queue printed, once the scheduler has finished with it.
  static std::vector<PdfLine> Printed() {
    if (!WaitForPrintedOutput()) return {};
    return ReadPdfLines(CupsOutput());
  }

  /// The rows of a printed schedule: the lines below the column headings.
  static std::vector<PdfLine> Rows(const std::vector<PdfLine>& lines) {
    std::vector<PdfLine> rows;
    bool below = false;
    for (const PdfLine& line : lines) {
      if (below) rows.push_back(line);
      below = below || line.Text().startsWith(QLatin1String("Payment # Payment Amt."));
    }
    return rows;
  }

 private slots:
  void initTestCase() {
    if (CupsOutput().isEmpty()) QSKIP("run under scripts/cups-private");
  }

  // With a default printer.

  void typicalRoadPrintsTwelveRowsAndChangesNothing() {
    ForgetCupsOutput();
    TypicalRoad();
    Box("LoanNmEdit1")->setText(QStringLiteral("Car loan"));
    const QStringList before = Boxes();
    log.clear();
    Click("PrintAmortButton1");
    const std::vector<PdfLine> rows = Rows(Printed());
    QCOMPARE(rows.size(), std::size_t{12});
    QCOMPARE(rows.front().Text(), QStringLiteral("1 $ 88.85 $ 10.00 $ 78.85 $ 921.15"));
    QCOMPARE(rows.back().words.front().text, QStringLiteral("12"));
    QCOMPARE(rows.back().words.back().text, QStringLiteral("0.00"));
    QCOMPARE(Boxes(), before);

    // The loan values report printed next shows the same payment.
    ForgetCupsOutput();
    Click("PrintLoanButton1");
    const std::vector<PdfLine> values = Printed();
    QVERIFY(!values.empty());
    QCOMPARE(values[1].Text(), QStringLiteral("Car loan"));
    QCOMPARE(values.back().Text(), QStringLiteral("Payment : $ 88.85"));
    QCOMPARE(Boxes(), before);
  }

  void printButtonPressedWhileAPrintRunsIsRefused() {
    ForgetCupsOutput();
    TypeAndTab({"100000", "30", "", "6"});  // 360 monthly rows, several pages
    // Handled while the schedule is printing.
    QTimer::singleShot(0, this, [this] { Click("PrintLoanButton1"); });
    Click("PrintAmortButton1");
    QCOMPARE(TakeFaultTexts(), QStringList{"Printing in progress."});
    const std::vector<PdfLine> lines = Printed();
    QVERIFY(lines.size() > 1);
    QVERIFY(lines.back().page > 1);
    QCOMPARE(Rows(lines).size(), std::size_t{360});
  }

  // Without a default printer.

  void noDefaultPrinterShowsTheFaultAndChangesNothing() {
    if (qEnvironmentVariable("LOANCALC_TEST_MODE") != QLatin1String("no-printer")) {
      QSKIP("only under cups-private run --no-printer or --no-scheduler");
    }
    TypicalRoad();
    const QStringList before = Boxes();
    log.clear();
    Click("PrintLoanButton1");
    Click("PrintAmortButton1");
    QCOMPARE(TakeFaultTexts(), QStringList({"There is no default printer currently selected.",
                                            "There is no default printer currently selected."}));
    QCOMPARE(Boxes(), before);
    QVERIFY(!QFile::exists(CupsOutput()));

    // A printer installed meanwhile is looked for, and found, at the next press.
    if (qEnvironmentVariable("LOANCALC_CUPS_CAN_ADD") == QLatin1String("1")) {
      QVERIFY(AddPrivatePrinter());
      Click("PrintLoanButton1");
      QCOMPARE(Printed().back().Text(), QStringLiteral("Payment : $ 88.85"));
    }
  }
};

QTEST_MAIN(WindowPrintTest)
#include "window_print_test.moc"
