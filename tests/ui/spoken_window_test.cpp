#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "form1_fixture.h"
#include "ui/spoken_window.h"

// What the window tells a screen reader, read through Qt's accessibility interfaces as the AT-SPI
// bridge reads them; what Orca makes of it is checked by scripts/screen-reader-road, with Orca.
class SpokenWindowTest : public Form1Fixture {
  Q_OBJECT

  QStringList said;

  // Runs a road of steps: "type:TEXT", "Tab", "Backtab", "click:CONTROL", the event loop turning
  // after each step as it does between a person's keys.
  void Drive(const QString& road) const {
    for (const QString& step : road.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (step.startsWith(QLatin1String("type:"))) {
        Type(step.mid(5));
      } else if (step == QLatin1String("Tab")) {
        Press(Qt::Key_Tab);
      } else if (step == QLatin1String("Backtab")) {
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
      } else if (step.startsWith(QLatin1String("click:"))) {
        Click(step.mid(6).toLatin1().constData());
      } else {
        qFatal("unknown step %s", qPrintable(step));
      }
      QCoreApplication::processEvents();
    }
  }

 private slots:
  void initTestCase() {
    SetAnnouncementListener([this](const QString& text) { said.append(text); });
  }
  void cleanupTestCase() { SetAnnouncementListener({}); }

  // A screen reader finds where the text of a line ends from the attribute runs it is given; a
  // run that ends short of the text's end cuts off what it reads there (Qt's own line-edit
  // interface gives an empty run at each offset, which made Orca drop the last character, and
  // read a one-character box as empty). The box's selection, as the box takes the focus by Tab,
  // is the whole text.
  void boxTextIsOneRunAndSelectedWhole_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("one character, at start") << ""
                                             << "PrincipalEdit"
                                             << "0";
    const QString typical = QStringLiteral("type:1000 Tab type:1 Tab Tab type:12 Tab");
    QTest::newRow("the solved payment") << typical << "PaymentEdit"
                                        << "     88.85";
    QTest::newRow("interest, no blanks") << typical + " Backtab"
                                         << "InterestEdit"
                                         << "12.00";
    QTest::newRow("one digit after nine blanks") << typical + " Backtab Backtab Backtab"
                                                 << "TermEdit"
                                                 << "         1";
    QTest::newRow("blanks in front") << typical + " Backtab Backtab Backtab Backtab"
                                     << "PrincipalEdit"
                                     << "   1000.00";
  }
  void boxTextIsOneRunAndSelectedWhole() {
    QFETCH(QString, road);
    QFETCH(QString, box);
    QFETCH(QString, text);
    Drive(road);
    QCOMPARE(Focus(), box);
    QAccessibleTextInterface* reader =
        QAccessible::queryAccessibleInterface(Box(box.toLatin1().constData()))->textInterface();
    QVERIFY(reader);
    QCOMPARE(reader->characterCount(), int(text.size()));
    QCOMPARE(reader->text(0, reader->characterCount()), text);
    for (int offset = 0; offset < text.size(); ++offset) {
      int start = -1;
      int end = -1;
      reader->attributes(offset, &start, &end);
      QCOMPARE(QPair(start, end), QPair(0, int(text.size())));
    }
    QCOMPARE(reader->selectionCount(), 1);
    int start = -1;
    int end = -1;
    reader->selection(0, &start, &end);
    QCOMPARE(QPair(start, end), QPair(0, int(text.size())));
  }

  // The hint on the screen is the window's description, which a screen reader reads as the
  // window comes up.
  void windowIsDescribedByTheHint() {
    QCOMPARE(QAccessible::queryAccessibleInterface(form.get())->text(QAccessible::Description),
             Control<QLabel>("Panel1")->text());
    QCOMPARE(Control<QLabel>("Panel1")->text(),
             QStringLiteral("Put 0 in the box you want to Calculate."));
  }

  // A solve is said when the focus is not in the solved box, and only when it changed the
  // solved value: the focus in the solved box reads it there.
  void solveToldWhereTheFocusIsNot_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QStringList>("told");
    const QString typical = QStringLiteral("type:1000 Tab type:1 Tab Tab type:12 Tab ");
    QTest::newRow("the solving Tab lands in the solved box") << typical << QStringList();
    QTest::newRow("a new principal, the focus goes on to the term")
        << typical + "Backtab Backtab Backtab Backtab type:2000 Tab"
        << QStringList("Payment 177.70, solved");
    QTest::newRow("a radio button solves again")
        << typical + "click:MonthsRadioButton" << QStringList("Payment 1010.00, solved");
    QTest::newRow("a click that solves twice is told once, with the last value")
        << typical + "Backtab Backtab Backtab Backtab type:2000 click:MonthsRadioButton"
        << QStringList("Payment 2020.00, solved");
    QTest::newRow("OK solves again to the same value")
        << typical + "click:OKButton" << QStringList();
    QTest::newRow("boxes left unchanged") << typical + "Backtab Backtab Tab Tab" << QStringList();
    QTest::newRow("the interest solved, the focus goes on to the balloon")
        << "type:1000 Tab type:1 Tab Tab Tab type:88.85 Tab"
        << QStringList("Interest 11.99, solved");
  }
  void solveToldWhereTheFocusIsNot() {
    QFETCH(QString, road);
    QFETCH(QStringList, told);
    said.clear();
    Drive(road);
    // With Qt 6.8 the hint is announced once as the window is first activated: no solve.
    said.removeAll(Control<QLabel>("Panel1")->text());
    QCOMPARE(said, told);
  }

  // The interest box says its unit after its value, and "Solved" after that when it is solved.
  void solvedInterestSaysItsUnitFirst() {
    Drive(QStringLiteral("type:1000 Tab type:1 Tab Tab Tab type:88.85 Tab"));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(Box("InterestEdit"))->text(QAccessible::Description),
        QStringLiteral("% Per Year, Solved"));
  }
};

QTEST_MAIN(SpokenWindowTest)
#include "spoken_window_test.moc"
