#include "ui/spoken_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <utility>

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

// A value box as a screen reader sees it, as Qt's own line-edit interface shows it but for two
// things. The text has no attributes, so it is one attribute run from its start to its end: Qt's
// interface reports an empty run at each offset, and a screen reader that joins the runs to find
// where a line ends (Orca) then reads every box without its last character, and a box of one
// character as empty. And a box with more than one label is read with the first as its name and
// the others after its value, in its description ("% Per Year"), since a screen reader reads
// one label only.
class SpokenBox final : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit SpokenBox(QLineEdit* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (Box()->isReadOnly()) {
      state.readOnly = true;
    } else {
      state.editable = true;
    }
    state.selectableText = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Value:
        return Box()->text();
      case QAccessible::Description: {
        QStringList said;
        const auto labels = relations(QAccessible::Label);
        for (qsizetype i = 1; i < labels.size(); ++i) {
          said.append(labels[i].first->text(QAccessible::Name));
        }
        if (!widget()->accessibleDescription().isEmpty()) {
          said.append(widget()->accessibleDescription());
        }
        return said.join(QLatin1String(", "));
      }
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  void setText(QAccessible::Text kind, const QString& text) override {
    if (kind == QAccessible::Value) {
      Box()->setText(text);
    } else {
      QAccessibleWidget::setText(kind, text);
    }
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !Box()->hasSelectedText()) return;
    *startOffset = Box()->selectionStart();
    *endOffset = Box()->selectionEnd();
  }
  int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0) Box()->deselect();
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex == 0) Box()->setSelection(startOffset, endOffset - startOffset);
  }
  int cursorPosition() const override { return Box()->cursorPosition(); }
  void setCursorPosition(int position) override { Box()->setCursorPosition(position); }
  QString text(int startOffset, int endOffset) const override {
    if (startOffset > endOffset) return {};
    return Box()->text().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return int(Box()->text().size()); }

  // Measured from the caret, the one place in the text the box tells.
  QRect characterRect(int offset) const override {
    const QString text = Box()->text();
    if (offset < 0 || offset >= text.size()) return {};
    const QFontMetrics metrics = Box()->fontMetrics();
    const QRect caret = Box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int left = caret.x() + metrics.horizontalAdvance(text.left(offset)) -
                     metrics.horizontalAdvance(text.left(Box()->cursorPosition()));
    const QRect place(left, caret.y(), metrics.horizontalAdvance(text.mid(offset, 1)),
                      caret.height());
    return {Box()->mapToGlobal(place.topLeft()), place.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Box()->cursorPositionAt(Box()->mapFromGlobal(point));
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    Box()->setCursorPosition(endIndex);
    Box()->setCursorPosition(startIndex);
  }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

  void deleteText(int startOffset, int endOffset) override {
    Box()->setText(Box()->text().remove(startOffset, endOffset - startOffset));
  }
  void insertText(int offset, const QString& text) override {
    Box()->setText(Box()->text().insert(offset, text));
  }
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    Box()->setText(Box()->text().replace(startOffset, endOffset - startOffset, text));
  }

 private:
  QLineEdit* Box() const { return static_cast<QLineEdit*>(widget()); }
};

// Where Qt has no announcement to send (before 6.8), a notification that is shown, which Orca
// reads out whatever has the focus, after what it is saying. It is never put on the screen: the
// window does not count it among its children, and it has no place.
constexpr QLatin1StringView kNoticeName{"SpokenNotice"};
constexpr const char* kNoticeText = "spokenText";

class SpokenNotice final : public QAccessibleObject {
 public:
  using QAccessibleObject::QAccessibleObject;

  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? object()->property(kNoticeText).toString() : QString();
  }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(object()->parent());
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* SpokenInterface(const QString& className, QObject* object) {
  if (className == QLatin1String("QLineEdit"))
    return new SpokenBox(static_cast<QLineEdit*>(object));
  if (className == QLatin1String("QObject") && object->objectName() == kNoticeName) {
    return new SpokenNotice(object);
  }
  return nullptr;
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

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// Orca 48 (with Qt 6.8) reads no window's description when the window comes up: the hint is
// announced instead, once, when the window is first activated, after what the screen reader says
// of the window and its focus. Orca 43 (with Qt 6.4) reads the description, and an announcement
// there would say the hint twice.
class HintSaidAtStart final : public QObject {
 public:
  HintSaidAtStart(QWidget* window, QString hint) : QObject(window), hint_(std::move(hint)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      auto* window = static_cast<QWidget*>(watched);
      QTimer::singleShot(0, window, [window, hint = hint_] { Announce(window, hint); });
      window->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  QString hint_;
};
#endif

AnnouncementListener& Listener() {
  static AnnouncementListener listener;
  return listener;
}

// The solved value last told, by its box, so that a solve that changes nothing is not told again.
constexpr const char* kToldValue = "spokenSolvedValue";

}  // namespace

void MakeSpoken(QWidget* window, const QString& hint) {
  static const bool installed = [] {
    QAccessible::installFactory(SpokenInterface);
    nextHandler = QAccessible::installUpdateHandler(&FocusFirst);
    return true;
  }();
  Q_UNUSED(installed);
  // A screen reader reads the window's description when the window comes up.
  window->setAccessibleDescription(hint);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  new HintSaidAtStart(window, hint);
#endif
  new FocusToldAgain(window);
}

void DescribeRadioGroup(const QButtonGroup* group, const QString& groupName) {
  QList<QAbstractButton*> buttons = group->buttons();
  std::stable_sort(buttons.begin(), buttons.end(), [](const QWidget* a, const QWidget* b) {
    return a->geometry().x() < b->geometry().x();
  });
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    const QString place = QStringLiteral("%1 of %2").arg(i + 1).arg(buttons.size());
    buttons[i]->setAccessibleDescription(
        groupName.isEmpty() ? place : groupName + QLatin1String(", ") + place);
  }
}

void TellSolved(QLineEdit* box) {
  // Asked when the box is marked solved, before the engine writes the new values: the value is
  // read once they are all written.
  QTimer::singleShot(0, box, [box] {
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
  if (!QAccessible::isActive()) return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent said(window, text);
  said.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
  QAccessible::updateAccessibility(&said);
#else
  auto* notice = window->findChild<QObject*>(kNoticeName, Qt::FindDirectChildrenOnly);
  if (!notice) {
    notice = new QObject(window);
    notice->setObjectName(kNoticeName);
  }
  notice->setProperty(kNoticeText, text);
  QAccessibleEvent shown(notice, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
#endif
}
