// Everything the calculator window tells a screen reader: the one accessibility factory, the
// order in which the accessibility bus hears of the focus, the names and descriptions of the
// controls, and the announcements.

#include "ui/spoken_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <utility>

#include "ui/spoken_announcement.h"
#include "ui/spoken_box.h"

namespace {

// Qt tells the accessibility bus that a control took the focus only after the control has
// handled its focus-in, and after the control it left has handled its focus-out: by then a box
// has selected its text, and the box left by Tab has been committed, which writes every box's
// text. Orca makes a box that reports itself focused its focus as soon as it hears of the box's
// text or caret, silently, and reads the selection alone, never the box's name; what it hears of
// the box after the focus it reads again, so the value is said twice. The news of the control
// that takes the focus and of the one that leaves it, while the focus moves, is therefore held
// back: the screen reader reads both as they are when it is told of the focus, and Qt's own
// repeat of a focus already told is not passed on (Orca keeps the last of two focus events).
QAccessible::UpdateHandler nextHandler = nullptr;
QPointer<QObject> toldFocus;

void FocusFirst(QAccessibleEvent* event);

void Pass(QAccessibleEvent* event) {
  if (nextHandler) {
    nextHandler(event);
    return;
  }
  // Qt hands an event to the platform's accessibility bridge only while no handler is installed.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&FocusFirst);
}

void FocusFirst(QAccessibleEvent* event) {
  QObject* about = event->object();
  if (event->type() == QAccessible::Focus) {
    if (about && about == toldFocus) return;
    toldFocus = about;
  } else if (toldFocus) {
    QWidget* focus = QApplication::focusWidget();
    const bool moving = focus != toldFocus;
    if (moving && about && (about == focus || about == toldFocus)) return;
  }
  Pass(event);
}

// Maps a class to the interface a screen reader is given of its objects, as Qt's own factory
// does; null leaves the object to Qt. The window is what AT-SPI calls a frame, the role of an
// application's main window: Qt's AT-SPI bridge reports the Border role as that frame, and Qt has
// no role named so. The panel that holds the payment frequency's buttons is a group without a
// name, not a caption: each button names its group in its description, as the term unit's do
// (Orca 48 says a named group's name twice).
QAccessibleInterface* SpokenInterface(const QString& className, QObject* object) {
  if (className == QLatin1String("QLineEdit")) {
    return SpokenBoxInterface(static_cast<QLineEdit*>(object));
  }
  if (className == QLatin1String("TForm1") && object->isWidgetType()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Border);
  }
  if (className == QLatin1String("QLabel") && object->objectName() == QLatin1String("Panel2")) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
  }
  if (className == QLatin1String("QObject")) return NoticeInterface(object);
  return nullptr;
}

// Runs then once the event being handled is over. By then Qt has told the screen reader of the
// focus that the event moved, and what is announced is queued after what the screen reader says
// of it; announced before, it would be cut off by the news of the focus.
void AfterTheEvent(QObject* context, std::function<void()> then) {
  QTimer::singleShot(0, context, std::move(then));
}

// A window that comes back from another has its focus told anew, even where it has not moved;
// while the window is away nothing is held back.
class FocusToldAgain final : public QObject {
 public:
  explicit FocusToldAgain(QWidget* window) : QObject(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowDeactivate) toldFocus = nullptr;
    return false;
  }
};

// Where the screen reader reads no window's description when the window comes up, the hint is
// announced instead, once, when the window is first activated, after what the screen reader says
// of the window and its focus.
class HintSaidAtStart final : public QObject {
 public:
  HintSaidAtStart(QWidget* window, QString hint) : QObject(window), hint_(std::move(hint)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      auto* window = static_cast<QWidget*>(watched);
      AfterTheEvent(window, [window, hint = hint_] { Announce(window, hint); });
      window->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  QString hint_;
};

// Names each button of the group by its place among the group's buttons as they lie on the
// screen, left to right, after the group's name.
void DescribeRadioGroup(const QButtonGroup* group) {
  QList<QAbstractButton*> buttons = group->buttons();
  std::stable_sort(buttons.begin(), buttons.end(), [](const QWidget* a, const QWidget* b) {
    return a->geometry().x() < b->geometry().x();
  });
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    buttons[i]->setAccessibleDescription(
        QStringLiteral("%1, %2 of %3").arg(group->objectName()).arg(i + 1).arg(buttons.size()));
  }
}

AnnouncementListener& Listener() {
  static AnnouncementListener listener;
  return listener;
}

// The solved value last told, by its box, so that a solve that changes nothing is not told again.
constexpr const char* kToldValue = "spokenSolvedValue";

}  // namespace

void MakeSpoken(QWidget* window, const QString& hint) {
  // A screen reader reads the window's description when the window comes up. Set before the
  // factory is first installed, as it always was: where the accessibility bridge is already on
  // (under Orca), this makes Qt's own interface of the first window, which Orca reads by its
  // title alone ("Loan Calculator V 1.2."), not as a frame.
  window->setAccessibleDescription(hint);
  static const bool installed = [] {
    QAccessible::installFactory(SpokenInterface);
    nextHandler = QAccessible::installUpdateHandler(&FocusFirst);
    return true;
  }();
  Q_UNUSED(installed);
  if (!DescriptionReadAtStart()) new HintSaidAtStart(window, hint);
  new FocusToldAgain(window);
}

void NameControls(QWidget* window) {
  // A screen reader reads one label of a box; the others are its description (spoken_box.cpp).
  const QList<QLabel*> labels = window->findChildren<QLabel*>();
  for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
    const auto label = std::find_if(labels.begin(), labels.end(),
                                    [box](const QLabel* label) { return label->buddy() == box; });
    if (label != labels.end()) box->setAccessibleName((*label)->text());
  }
  for (QFrame* frame : window->findChildren<QFrame*>()) {
    if (frame->metaObject() == &QFrame::staticMetaObject) {
      frame->setAccessibleName(QStringLiteral("Separator"));
    }
  }
  // A screen reader reads each radio group's name with each of its buttons, as it reads a box's
  // label with the box.
  for (const QButtonGroup* group : window->findChildren<QButtonGroup*>()) {
    DescribeRadioGroup(group);
  }
}

void DescribeSolved(QLineEdit* box, bool solved) {
  box->setAccessibleDescription(solved ? QStringLiteral("Solved") : QString());
}

void TellSolved(QLineEdit* box) {
  // Decided once the event is over: a click can solve twice (the commit of the box it leaves,
  // then its own recalculation), and the box is told once, with the value it is left with.
  AfterTheEvent(box, [box] {
    const QString value = box->text().trimmed();
    const bool told = box->property(kToldValue).toString() == value;
    box->setProperty(kToldValue, value);
    if (told || box->hasFocus()) return;
    const QString name = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name);
    Announce(box->window(), QStringLiteral("%1 %2, solved").arg(name, value));
  });
}

AnnouncementListener SetAnnouncementListener(AnnouncementListener listener) {
  return std::exchange(Listener(), std::move(listener));
}

void Announce(QWidget* window, const QString& text) {
  if (Listener()) {
    Listener()(text);
    return;
  }
  if (QAccessible::isActive()) SendAnnouncement(window, text);
}
