// The calculator window driven by keys and clicks as a person drives it: its start, its layout,
// what it tells accessibility, the focus order, the solving roads, the solved box's look and the
// faults.
#include <dlfcn.h>

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "form1_fixture.h"
#include "loancalc_version.h"
#include "numtext/faults.h"

namespace {

// The green that marks the solved box. Its relative luminance is 0.7152, bright enough that pale
// text nearly vanishes on it, which is what the contrast test further down measures.
const QColor kLime(0, 255, 0);

// The window's caption, whose version CMake writes from project(VERSION).
QString Caption() {
  // The size is passed along with the data, so the version text needs no terminating zero.
  return QStringLiteral("Loan Calculator V ") +
         QString::fromLatin1(kLoanCalcVersion.data(), kLoanCalcVersion.size());
}

// WCAG 2 contrast ratio of two sRGB colours.
double Contrast(const QColor& a, const QColor& b) {
  // Relative luminance is a weighted sum of the three channels, with green counting most. Pure
  // green alone gives 0.7152, black 0 and white 1.
  const auto luminance = [](const QColor& colour) {
    // Undoes the sRGB transfer curve, since the weights hold for linear light only. Very dark
    // channel values lie on the curve's straight part, the rest on its power part.
    const auto linear = [](double c) {
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // Dividing the lighter by the darker makes the result at least 1, whichever way round the
  // colours are given. The 0.05 also keeps the divisor above zero for black. Black on lime gives
  // (0.7152 + 0.05) / 0.05, about 15.3, while white on lime gives 1.05 / 0.7652, about 1.4.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette LightPalette() {
  // Taken from the style and not from the application, so the result is unaffected by a palette
  // that a test has set on the application.
  return QApplication::style()->standardPalette();
}

// A dark theme as Adwaita-dark and the darker qt6ct schemes give it: pale text on dark grey.
QPalette DarkPalette() {
  // The constructor derives the remaining roles from this one button colour. The calls below
  // replace the roles that matter here, and each setColor without a group sets active, inactive
  // and disabled alike.
  QPalette dark(QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
  dark.setColor(QPalette::Text, QColor(0xdc, 0xdc, 0xdc));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  return dark;
}

// Every way of acting while a typed text waits in the interest box.
enum class Move {
  Tab,
  ShiftTab,
  ClickTermBox,
  ClickTitleBox,
  ClickOK,
  ClickPrintLoanValues,
  ClickPrintAmortization,
  ClickSelectedYears,
  ClickMonths,
  ClickSelectedMonthly,
  ClickYearly,
  ClickLabel,
  ClickSeparator,
  ClickHint,
  ClickFrequencyPanelFace,
  ClickBackground,
  ClickSameBox,
  Enter,
  Escape,
  OtherWindowAndBack,
  MinimizeAndRestore,
};

}  // namespace

// Lets a Move travel through a QVariant, which addColumn and QFETCH need. The macro specialises a
// Qt template, so it has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(Move)

class Form1Test : public Form1Fixture {
  Q_OBJECT

  QColor Background(const char* box) const { return Box(box)->palette().color(QPalette::Base); }
  // Reads the Base role, the background of text entry, and not the Window role. It is therefore
  // the colour expected of a box that carries no mark of its own.
  QColor WindowColour() const { return form->palette().color(QPalette::Base); }

  // Carries out one row's action with real key and mouse events. A QVERIFY that fails in here
  // returns from this method only: the failure is recorded, but the calling test runs on to its
  // own checks. The switch has no default, so a compiler can warn when a new Move is left
  // unhandled.
  void Perform(Move move) {
    switch (move) {
      case Move::Tab:
        return Press(Qt::Key_Tab);
      case Move::ShiftTab:
        return Press(Qt::Key_Tab, Qt::ShiftModifier);
      case Move::ClickTermBox:
        return Click("TermEdit");
      case Move::ClickTitleBox:
        return Click("LoanNmEdit1");
      case Move::ClickOK:
        return Click("OKButton");
      case Move::ClickPrintLoanValues:
        return Click("PrintLoanButton1");
      case Move::ClickPrintAmortization:
        return Click("PrintAmortButton1");
      case Move::ClickSelectedYears:
        return Click("YearRadioButton");
      case Move::ClickMonths:
        return Click("MonthsRadioButton");
      case Move::ClickSelectedMonthly:
        return Click("MnthPayRadioButton1");
      case Move::ClickYearly:
        return Click("YrpayRadioButton1");
      case Move::ClickLabel:
        return Click("Label3");
      case Move::ClickSeparator:
        return Click("Shape1");
      case Move::ClickHint:
        return Click("Panel1");
      case Move::ClickFrequencyPanelFace: {
        // The strip at the panel's right end that no radio button covers.
        QWidget* panel = Control("Panel2");
        // The point is in the panel's own coordinates, three pixels in from its right edge and
        // halfway down.
        return QTest::mouseClick(panel, Qt::LeftButton, {},
                                 QPoint(panel->width() - 3, panel->height() / 2));
      }
      case Move::ClickBackground: {
        // Between the balloon box and the right edge, below the first separator.
        const QRect balloon = Box("BalloonEdit")->geometry();
        // The box's geometry is relative to the form, its parent, so it can be used unchanged for
        // a click sent to the form.
        return QTest::mouseClick(form.get(), Qt::LeftButton, {},
                                 QPoint(balloon.right() + 80, balloon.center().y()));
      }
      case Move::ClickSameBox:
        return Click("InterestEdit");
      case Move::Enter:
        return Press(Qt::Key_Return);
      case Move::Escape:
        return Press(Qt::Key_Escape);
      case Move::OtherWindowAndBack: {
        // A second top-level window of this same process stands in for another program. Activation
        // is granted by the window system at some later moment, so each change of active window
        // has to be waited for before going on.
        QWidget other;
        other.setWindowTitle(QStringLiteral("Another program"));
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.close();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        return;
      }
      case Move::MinimizeAndRestore:
        form->showMinimized();
        // Gives the event loop time to handle the minimizing before the window is restored.
        QTest::qWait(20);
        form->showNormal();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        return;
    }
  }

 private slots:
  // Checks the window before any input: zeros in the number boxes, an empty title, payment marked
  // as the solved value, Years and Monthly chosen, and the first box focused with its text
  // selected. The empty log shows that opening the window writes nothing back to the boxes.
  void startState() {
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->windowTitle(), Caption());
    for (const char* box :
         {"PrincipalEdit", "TermEdit", "InterestEdit", "PaymentEdit", "BalloonEdit"}) {
      QCOMPARE(Box(box)->text(), QStringLiteral("0"));
    }
    QCOMPARE(Box("LoanNmEdit1")->text(), QString());
    QCOMPARE(Background("PaymentEdit"), kLime);
    for (const char* box : {"PrincipalEdit", "TermEdit", "InterestEdit", "BalloonEdit"}) {
      QCOMPARE(Background(box), WindowColour());
    }
    QVERIFY(Control<QRadioButton>("YearRadioButton")->isChecked());
    QVERIFY(!Control<QRadioButton>("MonthsRadioButton")->isChecked());
    QVERIFY(!Control<QRadioButton>("WeeksRadioButton")->isChecked());
    QVERIFY(Control<QRadioButton>("MnthPayRadioButton1")->isChecked());
    QVERIFY(!Control<QRadioButton>("YrpayRadioButton1")->isChecked());
    QVERIFY(!Control<QRadioButton>("WkPayRadioButton1")->isChecked());
    QCOMPARE(Focus(), QStringLiteral("PrincipalEdit"));
    QCOMPARE(Box("PrincipalEdit")->selectedText(), QStringLiteral("0"));
    QCOMPARE(log, QStringList());
    // The printing library is loaded at the first print, not for a window that may never print.
    QVERIFY2(!dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD), "libcups was loaded at start");
  }

  void layoutStaysWhole() {
    struct Expected {
      const char* name;
      const char* kind;
      const char* parent;
    };
    const Expected controls[] = {
        {"Label1", "QLabel", "Form1"},
        {"Label2", "QLabel", "Form1"},
        {"Label3", "QLabel", "Form1"},
        {"Label4", "QLabel", "Form1"},
        {"Label5", "QLabel", "Form1"},
        {"Label6", "QLabel", "Form1"},
        {"Shape1", "QFrame", "Form1"},
        {"Shape2", "QFrame", "Form1"},
        {"Label8", "QLabel", "Form1"},
        {"Label9", "QLabel", "Form1"},
        {"PrincipalEdit", "QLineEdit", "Form1"},
        {"TermEdit", "QLineEdit", "Form1"},
        {"YearRadioButton", "QRadioButton", "Form1"},
        {"WeeksRadioButton", "QRadioButton", "Form1"},
        {"MonthsRadioButton", "QRadioButton", "Form1"},
        {"InterestEdit", "QLineEdit", "Form1"},
        {"PaymentEdit", "QLineEdit", "Form1"},
        {"BalloonEdit", "QLineEdit", "Form1"},
        {"Panel1", "QLabel", "Form1"},
        {"OKButton", "QPushButton", "Form1"},
        {"Panel2", "QLabel", "Form1"},
        {"MnthPayRadioButton1", "QRadioButton", "Panel2"},
        {"YrpayRadioButton1", "QRadioButton", "Panel2"},
        {"WkPayRadioButton1", "QRadioButton", "Panel2"},
        {"PrintLoanButton1", "QPushButton", "Form1"},
        {"PrintAmortButton1", "QPushButton", "Form1"},
        {"LoanNmEdit1", "QLineEdit", "Form1"},
    };
    // The search is recursive, so it also counts the radio buttons inside Panel2. Equal totals
    // mean that a widget added to the window without a row in the table fails here, while a
    // missing one is caught in the loop by its name.
    QCOMPARE(form->findChildren<QWidget*>().size(), qsizetype(std::size(controls)));

    // 11-pixel characters at 96 dpi, grown with the screen's dpi; drawn for 13-pixel text, every
    // place grows with the font's text height.
    QCOMPARE(form->font().pixelSize(), qRound(11 * form->screen()->logicalDotsPerInchY() / 96));
    // The text height is the one measure for all places, so the layout follows the font really in
    // use, whatever its metrics are on the machine.
    const int textHeight = form->fontMetrics().height();
    // Adding 6 before the integer division by 13 rounds to the nearest pixel. At a text height of
    // 13 the drawn number comes back unchanged. At 16, the drawn width 463 gives (7408 + 6) / 13 =
    // 570, where plain truncation would give 569.
    const auto scaled = [textHeight](int drawn) { return (drawn * textHeight + 6) / 13; };
    const QRect area(0, 0, scaled(463), scaled(319));
    QVERIFY(form->rect().contains(area));
    for (const Expected& expected : controls) {
      QWidget* control = Control(expected.name);
      QCOMPARE(control->metaObject()->className(), expected.kind);
      QCOMPARE(control->parentWidget()->objectName(), QLatin1String(expected.parent));
      // A control's geometry is relative to its parent. The comparison multiplies the parent's
      // position by 1 for a child of Panel2, which moves the rectangle into form coordinates, and
      // by 0 for a direct child of the form, whose rectangle is there already.
      QVERIFY2(area.contains(control->geometry().translated(
                   control->parentWidget()->pos() * (control->parentWidget() != form.get()))),
               expected.name);

      // Each caption fits its place, so no text is cut or runs under a neighbour.
      const QFontMetrics metrics = control->fontMetrics();
      // Stays 0 for line edits and separators, which have no caption, so the width check below
      // passes for them.
      int needed = 0;
      if (auto* label = qobject_cast<QLabel*>(control)) {
        // The frame is counted twice because it takes space at the left and at the right of the
        // text.
        needed = metrics.horizontalAdvance(label->text()) + 2 * label->frameWidth();
      } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        // The round indicator and the gap beside it come out of the button's width before its text
        // does. Both depend on the style, so they are asked for and not assumed.
        needed = radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                 radio->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) +
                 metrics.horizontalAdvance(radio->text());
      } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        needed = metrics.horizontalAdvance(button->text());
      }
      QVERIFY2(needed <= control->width(), expected.name);
      // A label wider than drawn still runs under no other control.
      if (control->inherits("QLabel") && control->parentWidget() == form.get()) {
        // Only direct children are compared. The frequency radio buttons lie on top of Panel2 by
        // design, and a recursive search would report them as overlapping it.
        for (QWidget* other : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
          if (other == control) continue;
          QVERIFY2(!control->geometry().intersects(other->geometry()),
                   qPrintable(control->objectName() + " on " + other->objectName()));
        }
      }
    }
    // Edges, not sizes, are scaled.
    const auto place = [&scaled](int left, int top, int width, int height) {
      // Scaling both edges keeps neighbours that share a drawn edge touching after rounding. At a
      // text height of 15 the principal box runs from scaled(120) = 138 to scaled(199) = 230, so
      // it is 92 wide, while scaling its width of 79 directly would give 91. The -1 is there
      // because a QRect's bottom right point is its last pixel inside.
      return QRect(QPoint(scaled(left), scaled(top)),
                   QPoint(scaled(left + width) - 1, scaled(top + height) - 1));
    };
    QCOMPARE(Box("PrincipalEdit")->geometry(), place(120, 48, 79, 21));
    QCOMPARE(Control("MnthPayRadioButton1")->geometry(), place(60, 6, 73, 17));
    QCOMPARE(Control("OKButton")->geometry(), place(18, 66, 25, 79));
    QCOMPARE(Control<QLabel>("Label9")->text().size(), 24);
  }

  // What a screen reader is told of each control: its name and description. The payment box is
  // the solved one at start; the interest box's second label follows its value; a radio button's
  // description names its group and gives its place in it, left to right as on the screen.
  void accessibleNames_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    const struct {
      const char* row;
      const char* control;
      const char* name;
      const char* description;
    } rows[] = {
        {"principal box", "PrincipalEdit", "Principal", ""},
        {"term box", "TermEdit", "Term", ""},
        {"interest box, its unit after its value", "InterestEdit", "Interest", "% Per Year"},
        {"payment box, solved at start", "PaymentEdit", "Payment", "Solved"},
        {"balloon box", "BalloonEdit", "Balloon at End of Loan", ""},
        {"title box", "LoanNmEdit1", "Loan Title", ""},
        {"OK", "OKButton", "OK", ""},
        {"years", "YearRadioButton", "Years", "Term unit, 1 of 3"},
        {"months", "MonthsRadioButton", "Months", "Term unit, 2 of 3"},
        {"weeks", "WeeksRadioButton", "Weeks", "Term unit, 3 of 3"},
        {"yearly", "YrpayRadioButton1", "Yearly", "Payment frequency, 1 of 3"},
        {"monthly", "MnthPayRadioButton1", "Monthly", "Payment frequency, 2 of 3"},
        {"weekly", "WkPayRadioButton1", "Weekly", "Payment frequency, 3 of 3"},
        {"print loan values", "PrintLoanButton1", "Print Loan Values", ""},
        {"hint", "Panel1", "Put 0 in the box you want to Calculate.", ""},
        {"frequency panel", "Panel2", "", ""},
        {"separator", "Shape2", "Separator", ""},
    };
    for (const auto& row : rows) {
      QTest::newRow(row.row) << row.control << row.name << row.description;
    }
  }
  void accessibleNames() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    // The Latin-1 copy is a temporary that lives until the end of this full expression, so the
    // pointer into it stays valid throughout the lookup.
    QAccessibleInterface* face =
        QAccessible::queryAccessibleInterface(Control(control.toLatin1().constData()));
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(face->text(QAccessible::Description), description);
  }

  void accessibleWindowAndLabels() {
    // AT-SPI's frame, the role of an application's main window, is Qt's Border role.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Border);
    QCOMPARE(window->text(QAccessible::Name), Caption());
    // "Interest" and "% Per Year" both label the interest box.
    QStringList labels;
    const auto relations =
        QAccessible::queryAccessibleInterface(Box("InterestEdit"))->relations(QAccessible::Label);
    for (const auto& [label, relation] : relations) labels.append(label->text(QAccessible::Name));
    // Sorted because the order in which the relations are reported is not part of what is tested.
    // "%" sorts before the letters.
    labels.sort();
    QCOMPARE(labels, QStringList({"% Per Year", "Interest"}));
  }

  // The solved value is told by the description of its box, not by its colour alone; Qt tells the
  // accessibility bus of each change of description.
  void solvedDescriptionMovesWithTheSolvedValue() {
    // Gathers the boxes that have a description, in the fixed order of the list, so one comparison
    // shows both which box is called solved and that no other is. The interest box appears in each
    // expected list because its unit is its description.
    const auto described = [this] {
      QStringList solved;
      for (const char* box :
           {"PrincipalEdit", "TermEdit", "InterestEdit", "PaymentEdit", "BalloonEdit"}) {
        const QString text =
            QAccessible::queryAccessibleInterface(Box(box))->text(QAccessible::Description);
        if (!text.isEmpty()) solved.append(QStringLiteral("%1: %2").arg(box, text));
      }
      return solved;
    };
    const QString unit = QStringLiteral("InterestEdit: % Per Year");
    QCOMPARE(described(), QStringList({unit, "PaymentEdit: Solved"}));
    // Principal 1000, term 0, interest 12, payment 20: the term is solved.
    TypeAndTab({"1000", "0", "", "12", "20"});
    QCOMPARE(described(), QStringList({"TermEdit: Solved", unit}));
    // A fault in the recalculation leaves no value solved, and no box described so.
    TypeAndTab({"2000"});
    QCOMPARE(TakeFaults(), QStringList("fault ui_form1_test: Floating point division by zero."));
    QCOMPARE(described(), QStringList(unit));
  }

  void focusOrder_data() {
    QTest::addColumn<bool>("chooseMonthsAndWeekly");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QStringList>("expected");
    // The stops in order, counted from the first Tab out of the principal box and going once round
    // the window back to it. Each group of radio buttons is a single stop, at the button that is
    // checked.
    const QStringList forward = {
        "TermEdit",          "YearRadioButton", "InterestEdit",        "PaymentEdit",
        "BalloonEdit",       "OKButton",        "MnthPayRadioButton1", "PrintLoanButton1",
        "PrintAmortButton1", "LoanNmEdit1",     "PrincipalEdit"};
    // The reversed list would start with the principal box, where the focus already is. That entry
    // is skipped and put at the end, so going backward starts at the title box and closes the same
    // circle.
    QStringList backward(forward.rbegin() + 1, forward.rend());
    backward.append(QStringLiteral("PrincipalEdit"));
    QStringList chosen = forward;
    // Places 1 and 6 are the two radio groups. Once other buttons are chosen, the focus has to
    // stop at those and no longer at Years and Monthly.
    chosen.replace(1, QStringLiteral("MonthsRadioButton"));
    chosen.replace(6, QStringLiteral("WkPayRadioButton1"));
    QTest::newRow("Tab") << false << false << forward;
    QTest::newRow("Shift+Tab") << false << true << backward;
    QTest::newRow("Tab after choosing Months and Weekly") << true << false << chosen;
  }
  void focusOrder() {
    QFETCH(bool, chooseMonthsAndWeekly);
    QFETCH(bool, backward);
    QFETCH(QStringList, expected);
    if (chooseMonthsAndWeekly) {
      Click("MonthsRadioButton");
      Click("WkPayRadioButton1");
      // The two clicks moved the focus to the radio buttons. This brings it back to the box from
      // which the expected order is counted.
      Click("PrincipalEdit");
    }
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
      Press(Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
      visited.append(Focus());
      // A box entered by the keyboard has its whole text selected, ready to be typed over.
      if (auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        // Also holds for the empty title box, where the selection and the text are both empty.
        QCOMPARE(box->selectedText(), box->text());
      }
    }
    QCOMPARE(visited, expected);
  }

  // The commonest way through the window: principal, term and interest are typed and the payment
  // is solved. 1000 over one year at 1 percent a month gives 10 / (1 - 1.01^-12) = 88.85.
  void typicalRoad() {
    TypeAndTab({"1000", "1"});
    QCOMPARE(Focus(), QStringLiteral("YearRadioButton"));
    // Two boxes are committed by now, but two known values are too few to solve for a third, so no
    // box has been written yet.
    QCOMPARE(log, QStringList());
    // The first entry only tabs past the radio buttons. Leaving the interest box then supplies the
    // third known value, and the solved payment is written together with the other boxes in their
    // padded formats.
    TypeAndTab({"", "12"});
    QCOMPARE(Box("PaymentEdit")->text(), QStringLiteral("     88.85"));
    QCOMPARE(Box("PrincipalEdit")->text(), QStringLiteral("   1000.00"));
    QCOMPARE(Box("TermEdit")->text(), QStringLiteral("         1"));
    QCOMPARE(Box("InterestEdit")->text(), QStringLiteral("12.00"));
    QCOMPARE(Box("BalloonEdit")->text(), QStringLiteral("      0.00"));
    QCOMPARE(Background("PaymentEdit"), kLime);
    for (const char* box : {"PrincipalEdit", "TermEdit", "InterestEdit", "BalloonEdit"}) {
      QCOMPARE(Background(box), WindowColour());
    }
    QCOMPARE(Focus(), QStringLiteral("PaymentEdit"));
    QCOMPARE(Box("PaymentEdit")->selectedText(), QStringLiteral("     88.85"));
  }

  // Starts from the fixture's TypicalRoad, whose name differs from the test above only in its
  // capital. The focus is then in the payment box, so the click on Months has a box to commit
  // before it changes the unit.
  void monthsAfterTypicalRoad() {
    TypicalRoad();
    // Drops the entries of the setup, so that what follows is the work of the click alone.
    log.clear();
    Click("MonthsRadioButton");
    // The payment box is committed first (solved again as 88.85), then the term counts months.
    QCOMPARE(log.filter(QStringLiteral("text payment")),
             QStringList({"text payment [     88.85]", "text payment [   1010.00]"}));
    QVERIFY(Control<QRadioButton>("MonthsRadioButton")->isChecked());
    QVERIFY(!Control<QRadioButton>("YearRadioButton")->isChecked());
    // The frequency buttons are a group of their own, inside Panel2.
    QVERIFY(Control<QRadioButton>("MnthPayRadioButton1")->isChecked());
    QCOMPARE(Focus(), QStringLiteral("MonthsRadioButton"));
    log.clear();
    // The button is checked already and no text box has the focus, so there is nothing to commit
    // and nothing to change.
    Click("MonthsRadioButton");
    QCOMPARE(log, QStringList());
  }

  // Each row gives a way of acting on an uncommitted 12, the control focused afterwards, the
  // number of write-backs, the payment shown and the fault raised, if one is. No write-back means
  // that the text is still waiting, one means a commit, and two mean a commit followed by a
  // recalculation of the clicked control's own.
  void leavingTheInterestBox_data() {
    QTest::addColumn<Move>("move");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("writeBacks");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("fault");
    const QString solved = QStringLiteral("     88.85");
    const QString noPrinter =
        QStringLiteral("fault ui_form1_test: There is no default printer currently selected.");
    QTest::newRow("Tab") << Move::Tab << "PaymentEdit" << 1 << solved << "";
    QTest::newRow("Shift+Tab") << Move::ShiftTab << "YearRadioButton" << 1 << solved << "";
    QTest::newRow("click the term box") << Move::ClickTermBox << "TermEdit" << 1 << solved << "";
    QTest::newRow("click the title box")
        << Move::ClickTitleBox << "LoanNmEdit1" << 1 << solved << "";
    QTest::newRow("click OK: commit, then OK") << Move::ClickOK << "OKButton" << 2 << solved << "";
    // Printing writes nothing back to the boxes, so the one write-back is the commit. The expected
    // fault depends on the tests running where no default printer is set.
    QTest::newRow("click Print Loan Values: commit, then print")
        << Move::ClickPrintLoanValues << "PrintLoanButton1" << 1 << solved << noPrinter;
    QTest::newRow("click Print Amortization Report: commit, then print")
        << Move::ClickPrintAmortization << "PrintAmortButton1" << 1 << solved << noPrinter;
    QTest::newRow("click the selected Years: commit only")
        << Move::ClickSelectedYears << "YearRadioButton" << 1 << solved << "";
    // The commit solves for one year first, then the click turns the term into one month: 1000
    // plus 1 percent is due in a single payment, 1010.00.
    QTest::newRow("click Months: commit, then months")
        << Move::ClickMonths << "MonthsRadioButton" << 2 << "   1010.00"
        << "";
    QTest::newRow("click the selected Monthly: commit only")
        << Move::ClickSelectedMonthly << "MnthPayRadioButton1" << 1 << solved << "";
    // With yearly payments the one-year loan is repaid at once with a full year's interest, 1000 x
    // 1.12 = 1120.00.
    QTest::newRow("click Yearly: commit, then yearly")
        << Move::ClickYearly << "YrpayRadioButton1" << 2 << "   1120.00"
        << "";
    // From here on the action takes the focus to no other control of the form, so nothing is
    // committed and the payment still shows its starting 0.
    QTest::newRow("click a label") << Move::ClickLabel << "InterestEdit" << 0 << "0"
                                   << "";
    QTest::newRow("click a separator") << Move::ClickSeparator << "InterestEdit" << 0 << "0"
                                       << "";
    QTest::newRow("click the hint") << Move::ClickHint << "InterestEdit" << 0 << "0"
                                    << "";
    QTest::newRow("click the frequency panel's face")
        << Move::ClickFrequencyPanelFace << "InterestEdit" << 0 << "0"
        << "";
    QTest::newRow("click the background") << Move::ClickBackground << "InterestEdit" << 0 << "0"
                                          << "";
    QTest::newRow("click into the box") << Move::ClickSameBox << "InterestEdit" << 0 << "0"
                                        << "";
    QTest::newRow("Enter") << Move::Enter << "InterestEdit" << 0 << "0"
                           << "";
    QTest::newRow("Escape") << Move::Escape << "InterestEdit" << 0 << "0"
                            << "";
    // Losing the active window is not leaving the box: on return the focus is where it was and the
    // typed text is still uncommitted.
    QTest::newRow("another window and back")
        << Move::OtherWindowAndBack << "InterestEdit" << 0 << "0"
        << "";
    QTest::newRow("minimize and restore") << Move::MinimizeAndRestore << "InterestEdit" << 0 << "0"
                                          << "";
  }
  void leavingTheInterestBox() {
    QFETCH(Move, move);
    QFETCH(QString, focus);
    QFETCH(int, writeBacks);
    QFETCH(QString, payment);
    QFETCH(QString, fault);
    // The last entry tabs past the radio buttons, which leaves the focus in the interest box.
    TypeAndTab({"1000", "1", ""});
    // Typed without a Tab, so the text is still uncommitted when the move is made.
    Type(QStringLiteral("12"));
    Perform(move);
    QCOMPARE(WriteBacks(), writeBacks);
    QCOMPARE(Box("PaymentEdit")->text(), payment);
    QCOMPARE(Focus(), focus);
    // A commit would have reformatted the text to 12.00, so the bare 12 shows that it was left
    // alone.
    if (writeBacks == 0) QCOMPARE(Box("InterestEdit")->text(), QStringLiteral("12"));
    // A clicked control acts only after the commit: its fault comes after the first write-back.
    const qsizetype faultAt = log.indexOf(QRegularExpression(QStringLiteral("^fault ")));
    if (faultAt >= 0) QVERIFY(faultAt > log.indexOf(QRegularExpression("^text payment")));
    QCOMPARE(TakeFaults(), fault.isEmpty() ? QStringList() : QStringList(fault));
  }

  void keysOnTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("writeBacks");
    QTest::newRow("Enter presses it") << int(Qt::Key_Return) << 1;
    QTest::newRow("space presses it") << int(Qt::Key_Space) << 1;
    QTest::newRow("Escape does nothing") << int(Qt::Key_Escape) << 0;
  }
  void keysOnTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, writeBacks);
    TypicalRoad();
    // Two Tabs without typing lead from the payment box over the balloon box to OK.
    TypeAndTab({"", ""});
    QCOMPARE(Focus(), QStringLiteral("OKButton"));
    // Cleared after the Tabs, so that only write-backs caused by the key itself are counted.
    log.clear();
    Press(Qt::Key(key));
    QCOMPARE(WriteBacks(), writeBacks);
  }

  void overflowInThePrincipalBox() {
    // A double ends near 1.8e308, so 1e400 cannot be represented and its conversion raises the
    // fault.
    TypeAndTab({"1e400"});
    QCOMPARE(TakeFaults(), QStringList("fault ui_form1_test: Floating point overflow."));
    QCOMPARE(log, QStringList());
    // The rejected text stays in the box as typed, and the focus moves on all the same.
    QCOMPARE(Box("PrincipalEdit")->text(), QStringLiteral("1e400"));
    QCOMPARE(Focus(), QStringLiteral("TermEdit"));
    QVERIFY(!FaultFlagged());
    // The principal kept its 0: with term and interest that makes two known values, too few.
    TypeAndTab({"1", "", "12"});
    QCOMPARE(log, QStringList());
  }

  void divisionByZeroLeavesNoBoxGreen() {
    TypeAndTab({"1000", "0", "", "12", "20"});
    // At 1 percent a month, payments of 20 repay 1000 in ln 2 / ln 1.01, about 69.7 months or 5.8
    // years, which the box shows as 6.
    QCOMPARE(Box("TermEdit")->text(), QStringLiteral("         6"));
    QCOMPARE(Background("TermEdit"), kLime);
    TypeAndTab({"2000"});
    QCOMPARE(TakeFaults(), QStringList("fault ui_form1_test: Floating point division by zero."));
    for (const char* box : {"PrincipalEdit", "TermEdit", "InterestEdit", "PaymentEdit"}) {
      QCOMPARE(Background(box), WindowColour());
    }
    // The fault comes before anything is written back. The boxes keep the results of the earlier
    // solving, and the balloon keeps its 2000 without the padding and decimals a write-back would
    // give it.
    QCOMPARE(Box("PrincipalEdit")->text(), QStringLiteral("   1000.00"));
    QCOMPARE(Box("TermEdit")->text(), QStringLiteral("         6"));
    QCOMPARE(Box("InterestEdit")->text(), QStringLiteral("12.00"));
    QCOMPARE(Box("PaymentEdit")->text(), QStringLiteral("     20.00"));
    QCOMPARE(Box("BalloonEdit")->text(), QStringLiteral("2000"));
    QCOMPARE(Focus(), QStringLiteral("OKButton"));
  }

  // A click on another control first commits the box being left. When that commit faults, the
  // click is used up: the focus moves, but the button stays unchecked and no box is written.
  void clickWhoseCommitFailsDoesNotAct() {
    TypeAndTab({"1000", "1", "", "12"});
    Click("PrincipalEdit");
    // Selects the whole text explicitly, so that the typing replaces the old principal and is not
    // inserted into it.
    QTest::keyClick(Box("PrincipalEdit"), Qt::Key_A, Qt::ControlModifier);
    Type(QStringLiteral("1e400"));
    log.clear();
    Click("MonthsRadioButton");
    QCOMPARE(TakeFaults(), QStringList("fault ui_form1_test: Floating point overflow."));
    QCOMPARE(log, QStringList());
    QVERIFY(Control<QRadioButton>("YearRadioButton")->isChecked());
    QVERIFY(!Control<QRadioButton>("MonthsRadioButton")->isChecked());
    QCOMPARE(Focus(), QStringLiteral("MonthsRadioButton"));
    // The next click is a click of its own, and it acts.
    Click("MonthsRadioButton");
    QVERIFY(Control<QRadioButton>("MonthsRadioButton")->isChecked());
    // The overflowing text never became the principal, so the sum still rests on 1000: one month
    // at 1 percent gives 1010.00.
    QCOMPARE(Box("PaymentEdit")->text(), QStringLiteral("   1010.00"));
  }

  void realFaultBox() {
    // With an empty presenter the faults appear in a real QMessageBox and are not gathered in the
    // log.
    SetFaultPresenter({});
    int boxes = 0;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*> buttons;
    // Declared after the variables its handler captures by reference, so it is destroyed before
    // them, also when a failed check leaves the test early.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The timer ticks whether or not a box is up, so most ticks may find nothing to do.
      if (!box || !box->isVisible()) return;
      ++boxes;
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      // Only the length of this list is used later. The buttons belong to the box, which may be
      // gone by then.
      buttons = box->buttons();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    // Started before the typing, so the box would be answered even if showing it were to hold up
    // the code below.
    closer.start();
    TypeAndTab({"1e400"});
    // The box takes the window's input within the window's own event loop.
    QTRY_COMPARE(boxes, 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    closer.stop();
    // Checked again after the timer has stopped, to show that dismissing the first box brought up
    // no second one.
    QCOMPARE(boxes, 1);
    QCOMPARE(title, QStringLiteral("ui_form1_test"));
    QCOMPARE(text, QStringLiteral("Floating point overflow."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons.size(), 1);
    // The form has to be active again before the focus is asked for, since the box had taken the
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(Focus(), QStringLiteral("TermEdit"));
    QVERIFY(!FaultFlagged());
    QCOMPARE(Box("TermEdit")->selectedText(), QStringLiteral("0"));
    // The window takes input again.
    TypeAndTab({"1", "", "12"});
    QCOMPARE(Focus(), QStringLiteral("PaymentEdit"));
  }

  // A fault that comes while a box is up, as a print's end may, waits for that box: one box at a
  // time, each after the one before was dismissed, none inside another's event loop.
  void faultsWhileABoxIsUpComeOneAfterAnother() {
    SetFaultPresenter({});
    QStringList shown;
    // Counts the visible message boxes among all top-level windows. The active modal widget alone
    // would not reveal a second box underneath.
    const auto visibleBoxes = [] {
      int visible = 0;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) ++visible;
      }
      return visible;
    };
    // Both faults are raised before the event loop gets a turn, so the second one arrives while
    // the first is still unanswered.
    RunHandler([] { throw Exception("first"); });
    RunHandler([] { throw Exception("second"); });
    // Both handlers have returned: neither box ran an event loop of its own.
    for (int box = 0; box < 2; ++box) {
      // The second box appears only after the first has been dismissed, at some later turn of the
      // event loop, so it is waited for.
      QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
      auto* shownBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QCOMPARE(visibleBoxes(), 1);
      shown << shownBox->text();
      QTest::mouseClick(shownBox->button(QMessageBox::Ok), Qt::LeftButton);
      // The pointer is only compared and never followed here, so it does not matter whether the
      // dismissed box still exists.
      QTRY_VERIFY(QApplication::activeModalWidget() != shownBox);
    }
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The order of raising is kept, and the text shown ends in a full stop that the exception's
    // message did not have.
    QCOMPARE(shown, QStringList({"first.", "second."}));
  }

  // The solved box's text against its green, and every other box in the theme's own colours,
  // through a change of theme while the program runs.
  void solvedBoxReadsInEveryTheme_data() {
    QTest::addColumn<QPalette>("first");
    QTest::addColumn<QPalette>("then");
    QTest::newRow("light, then dark") << LightPalette() << DarkPalette();
    QTest::newRow("dark, then light") << DarkPalette() << LightPalette();
  }
  void solvedBoxReadsInEveryTheme() {
    QFETCH(QPalette, first);
    QFETCH(QPalette, then);
    // The palette belongs to the whole application and would carry over into the tests that run
    // afterwards, so it is kept here and put back at the end.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(first);
    TypicalRoad();
    // The first theme is measured as well, so the solved box is checked both as it was coloured
    // and after the change.
    for (const QPalette& theme : {first, then}) {
      QApplication::setPalette(theme);
      // Qt hands the new palette to the widgets by posted events.
      QCoreApplication::processEvents();
      const QPalette solved = Box("PaymentEdit")->palette();
      QCOMPARE(solved.color(QPalette::Base), kLime);
      // The inactive group counts too, because the solved value has to stay readable while another
      // window is active.
      for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const double contrast = Contrast(solved.color(group, QPalette::Text), kLime);
        // Reports both ratios for comparison. The dark theme's own text, 0xdc in each channel, has
        // nearly the luminance of the green and comes to about 1.0:1, which is why the solved box
        // cannot simply keep the theme's text colour.
        qInfo("theme text %s: %.1f:1 on the green; the solved box's text %s: %.1f:1",
              qPrintable(theme.color(group, QPalette::Text).name()),
              Contrast(theme.color(group, QPalette::Text), kLime),
              qPrintable(solved.color(group, QPalette::Text).name()), contrast);
        // 4.5 is the WCAG AA minimum for text of normal size.
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
      }
      for (const char* box : {"PrincipalEdit", "TermEdit", "InterestEdit", "BalloonEdit"}) {
        // The unmarked boxes have to follow the theme in both roles. A colour fixed on one of them
        // under the first theme would show up here under the second.
        QCOMPARE(Box(box)->palette().color(QPalette::Base), theme.color(QPalette::Base));
        QCOMPARE(Box(box)->palette().color(QPalette::Text), theme.color(QPalette::Text));
      }
    }
    QApplication::setPalette(before);
  }

  void closingWithUncommittedText() {
    TypicalRoad();
    // The payment box has its whole text selected after the typical road, so this replaces the
    // 88.85 and waits there uncommitted.
    Type(QStringLiteral("5000"));
    log.clear();
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
    // Closing drops the waiting text: no value is written back and no fault is raised.
    QCOMPARE(log, QStringList());
  }
};

// Supplies a main that creates the QApplication and runs the private slots in the order of their
// declaration, once for each row where a slot of the same name with _data exists. The moc output
// is included below it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
