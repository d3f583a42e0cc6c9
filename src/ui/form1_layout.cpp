// The window's controls: what each one is, where it lies, its caption and the tab order, scaled
// to the screen's font. What a screen reader is told of them is the spoken window's.

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "loancalc_version.h"
#include "ui/form1.h"
#include "ui/spoken_window.h"

namespace {

// The layout is drawn in pixels for a window font whose text is 13 pixels high, with characters
// 11 pixels high, on a screen of 96 pixels per inch.
constexpr int kDrawnTextHeight = 13;
constexpr int kDrawnCharHeight = 11;
constexpr qreal kDrawnDpi = 96;

// The client area that the window's outer size of 473 x 377 leaves inside a 4-pixel sizable
// border and a 19-pixel caption bar; the window manager adds its own frame around it.
constexpr QSize kDrawnClientSize(465, 350);
constexpr QPoint kWindowPlace(193, 110);

// Who made the program and when: one line of 24 characters, drawn for Label9's 121 x 13 pixels.
const char16_t kOwnerNotice[] = u"\u00a9 2026 the LoanCalc team";

// A control and its place as drawn, before scaling. A label is as wide as its caption, which in
// another face than the drawn one can be wider than drawn: it may grow up to room, where the
// control to its right begins; toward the left instead when it is drawn flush with the right
// edge (the owner notice).
struct Placed {
  QWidget* control;
  QRect drawn;
  int room = 0;
  bool flushRight = false;
};

// Every edge moves with the font's text height over the drawn 13 pixels. The edges are scaled,
// not the sizes, so that controls that meet as drawn still meet at every text height.
int Scaled(int drawn, int textHeight) {
  return (drawn * textHeight + kDrawnTextHeight / 2) / kDrawnTextHeight;
}

QRect Scaled(const QRect& drawn, int textHeight) {
  const QPoint topLeft(Scaled(drawn.x(), textHeight), Scaled(drawn.y(), textHeight));
  const QPoint pastBottomRight(Scaled(drawn.x() + drawn.width(), textHeight),
                               Scaled(drawn.y() + drawn.height(), textHeight));
  return {topLeft, QSize(pastBottomRight.x() - topLeft.x(), pastBottomRight.y() - topLeft.y())};
}

// The desktop's sans-serif face with 11-pixel characters, grown by the screen's pixels per inch
// over 96, and narrowed by stretch.
QFont WindowFont(qreal dpi, int stretch) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(qRound(kDrawnCharHeight * dpi / kDrawnDpi));
  font.setStretch(stretch);
  return font;
}

// The control's place for a font of these metrics and text height, and whether its caption fits.
struct Placement {
  QRect place;
  bool fits = true;
};

Placement PlaceFor(const Placed& placed, const QFontMetrics& metrics, int textHeight) {
  const QWidget* control = placed.control;
  QRect place = Scaled(placed.drawn, textHeight);
  const QStyle* style = control->style();
  int caption = 0;
  if (auto* label = qobject_cast<const QLabel*>(control)) {
    caption = metrics.horizontalAdvance(label->text()) + 2 * label->frameWidth();
    if (placed.room > 0) {
      const int width = std::max(place.width(), caption);
      if (placed.flushRight) {
        place.setLeft(place.right() + 1 - width);
      } else {
        place.setWidth(width);
      }
      return {place, place.left() >= 0 && place.right() < Scaled(placed.room, textHeight)};
    }
  } else if (auto* radio = qobject_cast<const QRadioButton*>(control)) {
    caption = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) +
              style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio) +
              metrics.horizontalAdvance(radio->text());
  } else if (auto* button = qobject_cast<const QPushButton*>(control)) {
    caption = 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
              metrics.horizontalAdvance(button->text());
  }
  return {place, caption <= place.width()};
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// A white rectangle with a black outline 1 pixel wide.
QFrame* MakeShape(QWidget* parent, const char* name) {
  auto* shape = new QFrame(parent);
  shape->setObjectName(QLatin1String(name));
  shape->setFrameStyle(QFrame::Box | QFrame::Plain);
  shape->setLineWidth(1);
  QPalette colours = shape->palette();
  colours.setColor(QPalette::Window, Qt::white);
  colours.setColor(QPalette::WindowText, Qt::black);
  shape->setPalette(colours);
  shape->setAutoFillBackground(true);
  return shape;
}

// A raised rectangle in the button-face colour with a 1-pixel bevel and its caption centred.
QLabel* MakePanel(QWidget* parent, const char* name, const QString& caption) {
  auto* panel = new QLabel(caption, parent);
  panel->setObjectName(QLatin1String(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setAlignment(Qt::AlignCenter);
  panel->setBackgroundRole(QPalette::Button);
  panel->setAutoFillBackground(true);
  return panel;
}

// A single-line box that takes any text of any length.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, QLabel* label) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QLatin1String(name));
  edit->setMaxLength(std::numeric_limits<int>::max());
  label->setBuddy(edit);
  return edit;
}

// A radio button that is a tab stop only while it is selected, so that Tab visits its group once,
// at the selected button; the others still take the focus when clicked. Qt itself makes the button
// that last had the focus the group's tab stop, so the rule is applied again after Qt's focus-in
// handling, and after every change of selection.
class GroupRadioButton final : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

  static void SetTabStops(const QButtonGroup* group) {
    for (QAbstractButton* button : group->buttons()) {
      button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QRadioButton::focusInEvent(event);
    if (group()) SetTabStops(group());
  }
};

// The radio buttons that share a parent form a group with exactly one selected. The group is
// made explicit because Qt 6.4 gathers auto-exclusive buttons from all the parent's descendants,
// which would join Panel2's buttons to the window's. The arrow keys work Qt's way: they move
// the focus to the neighbouring button of the group and select it, which runs its action.
QButtonGroup* MakeGroup(QWidget* parent, const QString& name) {
  auto* group = new QButtonGroup(parent);
  group->setObjectName(name);
  group->setExclusive(true);
  return group;
}

QRadioButton* MakeRadio(QButtonGroup* group, QWidget* parent, const char* name,
                        const QString& caption, bool selected) {
  auto* radio = new GroupRadioButton(caption, parent);
  radio->setObjectName(QLatin1String(name));
  group->addButton(radio);
  radio->setChecked(selected);
  return radio;
}

void KeepTabStopsOnSelected(QButtonGroup* group) {
  GroupRadioButton::SetTabStops(group);
  QObject::connect(group, &QButtonGroup::buttonToggled, group,
                   [group] { GroupRadioButton::SetTabStops(group); });
}

// Enter presses a push button that has the focus, and only then: there is no default button.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(true);
  return button;
}

// Fits the controls to the window font of the screen the window is on, and again whenever the
// window moves to a screen of other pixels per inch.
class LayoutScaler final : public QObject {
 public:
  LayoutScaler(QWidget* window, std::vector<Placed> places)
      : QObject(window), window_(window), places_(std::move(places)) {
    window->installEventFilter(this);
    Fit();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The native window, whose screen can change, exists only once the window is shown.
    if (event->type() == QEvent::WinIdChange && window_->windowHandle()) {
      connect(window_->windowHandle(), &QWindow::screenChanged, this, &LayoutScaler::Fit,
              Qt::UniqueConnection);
    }
    return false;
  }

 private:
  // The desktop's sans-serif face is wider than the face the layout was drawn for. It is used at
  // its own width where every caption fits its place, else narrowed as little as makes them fit.
  void Fit() {
    const QScreen* shownOn =
        window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    const qreal dpi = shownOn ? shownOn->logicalDotsPerInchY() : kDrawnDpi;
    // A screen of the same dpi changes nothing, and a size the user gave the window stays.
    if (dpi == fittedDpi_) return;
    const bool refit = fittedDpi_ != 0;
    fittedDpi_ = dpi;
    // The captions are measured in each width of the face until they fit; only the one chosen is
    // given to the controls, since each font given to them all is a font search for every one.
    const QFont windowFont = QApplication::font(window_);
    const std::array stretches = {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed};
    for (const int stretch : stretches) {
      // Measured as the window will measure it: resolved against the font it would otherwise
      // have, at the pixels per inch of its screen.
      const QFont font = WindowFont(dpi, stretch).resolve(windowFont);
      const QFontMetrics metrics(font, window_);
      const int textHeight = metrics.height();
      std::vector<Placement> placements;
      placements.reserve(places_.size());
      bool fits = true;
      for (const Placed& placed : places_) {
        placements.push_back(PlaceFor(placed, metrics, textHeight));
        fits = fits && placements.back().fits;
      }
      if (!fits && stretch != stretches.back()) continue;
      // After the window has moved to another screen, Qt leaves the controls in the old
      // screen's font when the window's font changes: each control is then given the font
      // itself. At the first fit they have no font of their own and take the window's.
      window_->setFont(font);
      if (refit) {
        for (const Placed& placed : places_) placed.control->setFont(font);
      }
      window_->resize(Scaled(kDrawnClientSize.width(), textHeight),
                      Scaled(kDrawnClientSize.height(), textHeight));
      for (std::size_t i = 0; i < places_.size(); ++i) {
        places_[i].control->setGeometry(placements[i].place);
      }
      return;
    }
  }

  QWidget* window_;
  std::vector<Placed> places_;
  qreal fittedDpi_ = 0;
};

}  // namespace

void TForm1::ApplyLayout() {
  const QString hint = QStringLiteral("Put 0 in the box you want to Calculate.");
  // Before any control exists: Qt keeps the first accessible interface made for a control.
  MakeSpoken(this, hint);
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Loan Calculator V ") +
                 QString::fromLatin1(kLoanCalcVersion.data(), kLoanCalcVersion.size()));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  // In the order of creation, which is also the order in which they lie on top of each other.
  Label1 = MakeLabel(this, "Label1", QStringLiteral("Principal"));
  Label2 = MakeLabel(this, "Label2", QStringLiteral("Term"));
  Label3 = MakeLabel(this, "Label3", QStringLiteral("Interest"));
  Label4 = MakeLabel(this, "Label4", QStringLiteral("% Per Year"));
  Label5 = MakeLabel(this, "Label5", QStringLiteral("Payment"));
  Label6 = MakeLabel(this, "Label6", QStringLiteral("Balloon at End of Loan"));
  Shape1 = MakeShape(this, "Shape1");
  Shape2 = MakeShape(this, "Shape2");
  Label8 = MakeLabel(this, "Label8", QStringLiteral("Loan Title"));
  Label9 = MakeLabel(this, "Label9", QString::fromUtf16(kOwnerNotice));
  PrincipalEdit = MakeEdit(this, "PrincipalEdit", QStringLiteral("0"), Label1);
  TermEdit = MakeEdit(this, "TermEdit", QStringLiteral("0"), Label2);
  QButtonGroup* termUnits = MakeGroup(this, QStringLiteral("Term unit"));
  YearRadioButton = MakeRadio(termUnits, this, "YearRadioButton", QStringLiteral("Years"), true);
  WeeksRadioButton = MakeRadio(termUnits, this, "WeeksRadioButton", QStringLiteral("Weeks"), false);
  MonthsRadioButton =
      MakeRadio(termUnits, this, "MonthsRadioButton", QStringLiteral("Months"), false);
  KeepTabStopsOnSelected(termUnits);
  InterestEdit = MakeEdit(this, "InterestEdit", QStringLiteral("0"), Label3);
  // The unit to its right labels the interest box too.
  Label4->setBuddy(InterestEdit);
  PaymentEdit = MakeEdit(this, "PaymentEdit", QStringLiteral("0"), Label5);
  BalloonEdit = MakeEdit(this, "BalloonEdit", QStringLiteral("0"), Label6);
  Panel1 = MakePanel(this, "Panel1", hint);
  OKButton = MakeButton(this, "OKButton", QStringLiteral("OK"));
  Panel2 = MakePanel(this, "Panel2", QString());
  QButtonGroup* frequencies = MakeGroup(Panel2, QStringLiteral("Payment frequency"));
  MnthPayRadioButton1 =
      MakeRadio(frequencies, Panel2, "MnthPayRadioButton1", QStringLiteral("Monthly"), true);
  YrpayRadioButton1 =
      MakeRadio(frequencies, Panel2, "YrpayRadioButton1", QStringLiteral("Yearly"), false);
  WkPayRadioButton1 =
      MakeRadio(frequencies, Panel2, "WkPayRadioButton1", QStringLiteral("Weekly"), false);
  KeepTabStopsOnSelected(frequencies);
  PrintLoanButton1 = MakeButton(this, "PrintLoanButton1", QStringLiteral("Print Loan Values"));
  PrintAmortButton1 =
      MakeButton(this, "PrintAmortButton1", QStringLiteral("Print Amortization Report"));
  LoanNmEdit1 = MakeEdit(this, "LoanNmEdit1", QString(), Label8);
  // Every value box gets its look now, before any handler watches it: a watcher added while the
  // box's own event is being handed round would see that event twice. The payment is the solved
  // value at start.
  for (LoanField field : {lfPrincipal, lfTerm, lfInterest, lfPayment, lfBalloon}) {
    TForm1::SetFieldColor(field, field == lfPayment ? clLime : clWindow);
  }

  std::vector<Placed> places = {
      {Label1, {72, 54, 40, 13}, 120},
      {Label2, {72, 90, 24, 13}, 120},
      {Label3, {72, 126, 35, 13}, 120},
      {Label4, {174, 126, 52, 13}, 463},
      {Label5, {72, 162, 41, 13}, 120},
      {Label6, {8, 210, 108, 13}, 120},
      {Shape1, {12, 186, 445, 7}},
      {Shape2, {12, 234, 445, 7}},
      {Label8, {18, 258, 47, 13}, 72},
      {Label9, {342, 0, 121, 13}, 463, true},
      {PrincipalEdit, {120, 48, 79, 21}},
      {TermEdit, {120, 84, 79, 21}},
      {YearRadioButton, {204, 90, 49, 17}},
      {WeeksRadioButton, {318, 90, 61, 17}},
      {MonthsRadioButton, {258, 90, 61, 17}},
      {InterestEdit, {120, 120, 49, 21}},
      {PaymentEdit, {120, 156, 79, 21}},
      {BalloonEdit, {120, 204, 79, 21}},
      {Panel1, {252, 42, 199, 31}},
      {OKButton, {18, 66, 25, 79}},
      {Panel2, {210, 150, 205, 25}},
      {MnthPayRadioButton1, {60, 6, 73, 17}},
      {YrpayRadioButton1, {0, 6, 55, 17}},
      {WkPayRadioButton1, {132, 6, 67, 17}},
      {PrintLoanButton1, {60, 294, 123, 25}},
      {PrintAmortButton1, {222, 294, 175, 25}},
      {LoanNmEdit1, {72, 252, 379, 21}},
  };

  // The depth-first walk of the tab orders: the window's controls, Panel2's after Panel2's place.
  const QList<QWidget*> tabOrder = {PrincipalEdit,       TermEdit,          YearRadioButton,
                                    WeeksRadioButton,    MonthsRadioButton, InterestEdit,
                                    PaymentEdit,         BalloonEdit,       OKButton,
                                    MnthPayRadioButton1, YrpayRadioButton1, WkPayRadioButton1,
                                    PrintLoanButton1,    PrintAmortButton1, LoanNmEdit1};
  for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  new LayoutScaler(this, std::move(places));
  move(kWindowPlace);

  // The radio buttons are told their places as they now lie on the screen.
  NameControls(this);
}
