/*
 * Checks two string functions, one that ends a fault message with a full stop and one that makes a
 * window title from a program's path. Each _data slot fills a table, and Qt Test runs the slot of
 * the same name once per row, matching columns by name and type.
 */
#include <QTest>

#include "ui/show_fault.h"

class ShowFaultTest : public QObject {
  Q_OBJECT

 private slots:
  // The stop is added only when the last character's code is above that of "." (46): "/" is 47 and
  // gains one, "-" is 45 and does not.
  void faultText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << "Floating point overflow"
                                      << "Floating point overflow.";
    QTest::newRow("ends in a digit") << "I/O error 5"
                                     << "I/O error 5.";
    QTest::newRow("ends in \"/\", just above \".\"") << "a/"
                                                     << "a/.";
    QTest::newRow("ends in \".\"") << "Printing done."
                                   << "Printing done.";
    QTest::newRow("ends in \"-\", just below \".\"") << "a-"
                                                     << "a-";
    QTest::newRow("ends in a blank") << "a "
                                     << "a ";
    QTest::newRow("ends in \")\"") << "(a)"
                                   << "(a)";
    QTest::newRow("ends in \",\"") << "a,"
                                   << "a,";
    // The letter is U+00E4, code 228, so a comparison in signed 8-bit characters could fail here.
    QTest::newRow("ends in a letter beyond ASCII") << "Zins \u00e4"
                                                   << "Zins \u00e4.";
    // There is no last character to look at, and no lone stop may appear.
    QTest::newRow("empty") << ""
                           << "";
  }
  void faultText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(FaultText(message), shown);
  }

  // The title keeps the first letter as it is and lowers the rest.
  void applicationTitle_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper case with extension") << "C:/APPS/CALC.EXE"
                                               << "Calc";
    QTest::newRow("lower case stays") << "/usr/bin/loancalc"
                                      << "loancalc";
    QTest::newRow("mixed case") << "/opt/LoanCalc"
                                << "Loancalc";
    QTest::newRow("cut at the first dot") << "/opt/Loan.Calc.bin"
                                          << "Loan";
    // The folder must go before the cut at the first dot, or "/opt/v1" would remain.
    QTest::newRow("dot in the folder only") << "/opt/v1.2/LOANCALC"
                                            << "Loancalc";
  }
  void applicationTitle() {
    QFETCH(QString, executable);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(executable), title);
  }
};

// No application object is created, so neither function may come to need one.
QTEST_APPLESS_MAIN(ShowFaultTest)
#include "show_fault_test.moc"
