#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <set>

#include "form1_fixture.h"

// The window laid out on screens of 79 to 305 pixels per inch (text_height_screens.json), one
// screen per pixel size of the window font, which gives text heights from 10 to 40 pixels.
class Form1LayoutTest : public Form1Fixture {
  Q_OBJECT

  // A control as drawn for 13-pixel text, in its parent's client area.
  struct Drawn {
    const char* name;
    QRect place;
  };
  static constexpr Drawn kDrawn[] = {
      {"Label1", {72, 54, 40, 13}},
      {"Label2", {72, 90, 24, 13}},
      {"Label3", {72, 126, 35, 13}},
      {"Label4", {174, 126, 52, 13}},
      {"Label5", {72, 162, 41, 13}},
      {"Label6", {8, 210, 108, 13}},
      {"Shape1", {12, 186, 445, 7}},
      {"Shape2", {12, 234, 445, 7}},
      {"Label8", {18, 258, 47, 13}},
      {"Label9", {342, 0, 121, 13}},
      {"PrincipalEdit", {120, 48, 79, 21}},
      {"TermEdit", {120, 84, 79, 21}},
      {"YearRadioButton", {204, 90, 49, 17}},
      {"WeeksRadioButton", {318, 90, 61, 17}},
      {"MonthsRadioButton", {258, 90, 61, 17}},
      {"InterestEdit", {120, 120, 49, 21}},
      {"PaymentEdit", {120, 156, 79, 21}},
      {"BalloonEdit", {120, 204, 79, 21}},
      {"Panel1", {252, 42, 199, 31}},
      {"OKButton", {18, 66, 25, 79}},
      {"Panel2", {210, 150, 205, 25}},
      {"MnthPayRadioButton1", {60, 6, 73, 17}},
      {"YrpayRadioButton1", {0, 6, 55, 17}},
      {"WkPayRadioButton1", {132, 6, 67, 17}},
      {"PrintLoanButton1", {60, 294, 123, 25}},
      {"PrintAmortButton1", {222, 294, 175, 25}},
      {"LoanNmEdit1", {72, 252, 379, 21}},
  };

  // The text height that the window font, 11 pixels at 96 dpi, has on screen.
  static int TextHeight(const QScreen* screen) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qRound(11 * screen->logicalDotsPerInchY() / 96));
    return QFontMetrics(font).height();
  }

  // Each edge, not each size, scaled by text height over 13.
  static QRect Scaled(const QRect& drawn, int textHeight) {
    const auto edge = [textHeight](int drawnEdge) { return (drawnEdge * textHeight + 6) / 13; };
    return QRect(
        QPoint(edge(drawn.left()), edge(drawn.top())),
        QPoint(edge(drawn.left() + drawn.width()) - 1, edge(drawn.top() + drawn.height()) - 1));
  }

  // The width the control's caption needs, so that no text is cut.
  static int CaptionWidth(const QWidget* control) {
    const QFontMetrics metrics = control->fontMetrics();
    if (auto* label = qobject_cast<const QLabel*>(control)) {
      return metrics.horizontalAdvance(label->text()) + 2 * label->frameWidth();
    }
    if (auto* radio = qobject_cast<const QRadioButton*>(control)) {
      return radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
             radio->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) +
             metrics.horizontalAdvance(radio->text());
    }
    if (auto* button = qobject_cast<const QPushButton*>(control)) {
      return metrics.horizontalAdvance(button->text());
    }
    return 0;
  }

 private slots:
  void screensReachTheTroublesomeTextHeights() {
    // Where 4 x text height mod 13 is 7, 8 or 9, sizes rounded apart put an edge one pixel past
    // the edge it meets as drawn. DejaVu Sans, fontconfig's Sans Serif, has no whole pixel size
    // with text 12 pixels high.
    std::set<int> heights;
    for (const QScreen* screen : QGuiApplication::screens()) heights.insert(TextHeight(screen));
    for (int troublesome : {15, 18, 25, 28, 31, 38}) {
      QVERIFY2(heights.count(troublesome), qPrintable(QString::number(troublesome)));
    }
    QVERIFY(*heights.begin() <= 10 && *heights.rbegin() >= 40);
  }

  void staysWholeAtEveryTextHeight_data() {
    QTest::addColumn<int>("screen");
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
      QTest::addRow("text height %d (%s)", TextHeight(screens[i]), qPrintable(screens[i]->name()))
          << i;
    }
  }
  void staysWholeAtEveryTextHeight() {
    QFETCH(int, screen);
    form->setScreen(QGuiApplication::screens()[screen]);
    const int textHeight = form->fontMetrics().height();
    QCOMPARE(textHeight, TextHeight(QGuiApplication::screens()[screen]));
    // The face is narrowed as far as its captions need, at most to condensed.
    QVERIFY(form->font().stretch() >= int(QFont::Condensed));

    const QRect area = Scaled(QRect(0, 0, 463, 319), textHeight);
    QVERIFY(form->rect().contains(area));
    for (const Drawn& drawn : kDrawn) {
      QWidget* control = Control(drawn.name);
      // Every control is drawn in the window font of the screen the window is on now, not in
      // that of the screen it was first shown on.
      QCOMPARE(control->font(), form->font());
      const QRect expected = Scaled(drawn.place, textHeight);
      const QRect placed = control->geometry();
      // A label may grow past its drawn width to fit its caption, never shrink or move.
      if (control->inherits("QLabel") && drawn.place.height() == 13) {
        QVERIFY2(placed.contains(expected), drawn.name);
        QCOMPARE(placed.top(), expected.top());
        QCOMPARE(placed.height(), expected.height());
      } else {
        QCOMPARE(placed, expected);
      }
      QVERIFY2(CaptionWidth(control) <= placed.width(), drawn.name);
      QWidget* parent = control->parentWidget();
      const QRect inWindow = parent == form.get() ? placed : placed.translated(parent->pos());
      QVERIFY2(area.contains(inWindow), drawn.name);
      QVERIFY2(parent->rect().contains(placed), drawn.name);

      // Neighbours apart as drawn stay apart.
      for (const Drawn& other : kDrawn) {
        QWidget* neighbour = Control(other.name);
        if (neighbour == control || neighbour->parentWidget() != parent) continue;
        if (!drawn.place.intersects(other.place)) {
          QVERIFY2(!placed.intersects(neighbour->geometry()),
                   qPrintable(QStringLiteral("%1 on %2").arg(drawn.name, other.name)));
        }
      }
    }
    // Drawn flush with the right edge of the area, the owner notice still ends there.
    QCOMPARE(Control("Label9")->geometry().right(), area.right());
  }
};

QTEST_MAIN(Form1LayoutTest)
#include "form1_layout_test.moc"
