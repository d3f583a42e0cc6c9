#include "ui/show_fault.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <utility>

#include "numtext/faults.h"
#include "numtext/fp_mode.h"

namespace {

FaultPresenter& Presenter() {
  static FaultPresenter presenter;
  return presenter;
}

void ShowFaultBox(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
  box.exec();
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
  } else {
    ShowFaultBox(focus ? focus->window() : QApplication::activeWindow(), title, text);
  }
  // Without a window manager nothing gives the window back its activation after the box, and
  // then no control would have the focus.
  if (focus && focus->isVisible()) {
    focus->activateWindow();
    focus->setFocus(Qt::ActiveWindowFocusReason);
  }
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
