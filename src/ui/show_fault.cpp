#include "ui/show_fault.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <exception>
#include <utility>

#include "numtext/faults.h"
#include "numtext/fp_mode.h"

namespace {

FaultPresenter& Presenter() {
  static FaultPresenter presenter;
  return presenter;
}

// A fault that waits for the box before it to be dismissed: the user reads one at a time.
struct WaitingFault {
  QPointer<QWidget> focus;
  QString title;
  QString text;
};

std::deque<WaitingFault>& Waiting() {
  static std::deque<WaitingFault> waiting;
  return waiting;
}

// When the box has gone the control that had the focus, or had just been given it, has it again.
// Without a window manager nothing gives the window back its activation after the box, and then
// no control would have the focus.
void GiveTheFocusBack(const QPointer<QWidget>& focus) {
  if (focus && focus->isVisible()) {
    focus->activateWindow();
    focus->setFocus(Qt::ActiveWindowFocusReason);
  }
}

// Shows the first waiting fault in a modal box of its own, without an event loop of its own: the
// window's one loop goes on, blocked from input by the box, until the box is dismissed; then the
// next waiting fault follows.
void ShowNextFaultBox() {
  if (Waiting().empty()) return;
  const WaitingFault& fault = Waiting().front();
  QWidget* parent = fault.focus ? fault.focus->window() : QApplication::activeWindow();
  auto* box =
      new QMessageBox(QMessageBox::Critical, fault.title, fault.text, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box,
                   [focus = fault.focus] { GiveTheFocusBack(focus); });
  // Also when the box goes with its window, unanswered.
  QObject::connect(box, &QObject::destroyed, [] {
    Waiting().pop_front();
    QMetaObject::invokeMethod(QCoreApplication::instance(), ShowNextFaultBox, Qt::QueuedConnection);
  });
  box->open();
}

}  // namespace

QString ApplicationTitle(const QString& executablePath) {
  QString name = QFileInfo(executablePath).fileName();
  name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
  return name.left(1) + name.mid(1).toLower();
}

QString FaultText(const QString& message) {
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

FaultPresenter SetFaultPresenter(FaultPresenter presenter) {
  return std::exchange(Presenter(), std::move(presenter));
}

void ShowFault(const Exception& fault) {
  // When a commit fails while the focus moves on, the focus already belongs to the control it
  // moves to; that control, or the one that had the focus all along, gets it back after the box.
  const QPointer<QWidget> focus = QApplication::focusWidget();
  const QString title = ApplicationTitle(QCoreApplication::applicationFilePath());
  const QString text = FaultText(QString::fromStdString(fault.Message()));
  if (Presenter()) {
    Presenter()(title, text);
    GiveTheFocusBack(focus);
    return;
  }
  Waiting().push_back({focus, title, text});
  if (Waiting().size() == 1) ShowNextFaultBox();
}

bool RunHandler(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const EMathError& fault) {
    // The fault left its flag up; the next computation starts from the start-up mode.
    SetFloatingPointMode();
    ShowFault(fault);
  } catch (const Exception& fault) {
    ShowFault(fault);
  } catch (const std::exception& fault) {
    ShowFault(Exception(fault.what()));
  }
  return false;
}
