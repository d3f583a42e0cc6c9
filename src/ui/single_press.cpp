/*
 * Filters a button's key events so that auto-repeated ones are swallowed before the button handles
 * them.
 */
#include "ui/single_press.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

class KeyRepeatFilter final : public QObject {
 public:
  explicit KeyRepeatFilter(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    // Repeats come as release and press pairs, so both are dropped; the first press and final
    // release pass.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void IgnoreKeyRepeat(QAbstractButton* button) {
  // The button, as parent, deletes the filter.
  button->installEventFilter(new KeyRepeatFilter(button));
}
