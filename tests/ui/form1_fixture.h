#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <memory>
#include <string>

#include "common/test_shard.h"
#include "loan/loan_view.h"
#include "numtext/fp_mode.h"
#include "ui/form1.h"
#include "ui/show_fault.h"

// The window as the program builds it, which also writes down, in one log, everything the engine
// shows through it: "text payment [     88.85]", "colour payment lime".
class RecordingForm final : public TForm1 {
 public:
  explicit RecordingForm(QStringList& log) : log_(log) {}

  void SetFieldText(LoanField field, const std::string& text) override {
    log_.append(QStringLiteral("text %1 [%2]").arg(FieldName(field), QString::fromStdString(text)));
    TForm1::SetFieldText(field, text);
  }
  void SetFieldColor(LoanField field, FieldColor colour) override {
    log_.append(QStringLiteral("colour %1 %2")
                    .arg(FieldName(field),
                         colour == clLime ? QStringLiteral("lime") : QStringLiteral("window")));
    TForm1::SetFieldColor(field, colour);
  }

  static QString FieldName(LoanField field) {
    switch (field) {
      case lfPrincipal:
        return QStringLiteral("principal");
      case lfTerm:
        return QStringLiteral("term");
      case lfInterest:
        return QStringLiteral("interest");
      case lfPayment:
        return QStringLiteral("payment");
      case lfBalloon:
        break;
    }
    return QStringLiteral("balloon");
  }

 private:
  QStringList& log_;
};

// One fresh, active window per test, offscreen. Faults are written into the same log as
// "fault TITLE: TEXT" instead of waiting on a box; a test takes the faults it expects with
// TakeFaults(), and any fault left over fails the test.
class Form1Fixture : public QObject {
  Q_OBJECT

 protected:
  QStringList log;
  std::unique_ptr<RecordingForm> form;

  template <typename Widget = QWidget>
  Widget* Control(const char* name) const {
    auto* control = form->findChild<Widget*>(QLatin1String(name));
    if (!control) qFatal("no control %s", name);
    return control;
  }
  QLineEdit* Box(const char* name) const { return Control<QLineEdit>(name); }

  /// The objectName of the control with the focus.
  static QString Focus() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
  }

  /// Keys typed, as a person types them, into the control with the focus.
  static void Type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }

  /// A left click where a person would aim: a radio button near its circle, anything else in
  /// its middle.
  void Click(const char* name) const { Click(Control(name)); }
  /// A click that starts a print comes back once the print has ended, with its fault shown.
  static void Click(QWidget* control) {
    const bool radio = control->inherits("QRadioButton");
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier,
                      radio ? QPoint(8, control->height() / 2) : control->rect().center());
    WaitForPrint(qobject_cast<TForm1*>(control->window()));
  }

  /// Lets the window go on with its events until the print under way has ended (60 s at most).
  static void WaitForPrint(const TForm1* window) {
    QElapsedTimer clock;
    clock.start();
    while (window && window->Printing() && clock.elapsed() < 60000) QTest::qWait(5);
  }

  /// Types each text and leaves its box by Tab; "" only presses Tab.
  static void TypeAndTab(const QStringList& texts) {
    for (const QString& text : texts) {
      Type(text);
      Press(Qt::Key_Tab);
    }
  }

  /// Principal 1000, term 1, interest 12 (years, monthly): the payment is solved as 88.85.
  static void TypicalRoad() { TypeAndTab({"1000", "1", "", "12"}); }

  /// How many times the engine wrote the boxes back since the log was last cleared.
  int WriteBacks() const { return int(log.filter(QStringLiteral("text payment")).size()); }

  QStringList TakeFaults() {
    const QStringList faults = log.filter(QRegularExpression(QStringLiteral("^fault ")));
    log.removeIf([](const QString& entry) { return entry.startsWith(QLatin1String("fault ")); });
    return faults;
  }

 private slots:
  void init() {
    if (!NextTestInShard()) QSKIP("another shard's");
    SetFloatingPointMode();
    log.clear();
    SetFaultPresenter([this](const QString& title, const QString& text) {
      log.append(QStringLiteral("fault %1: %2").arg(title, text));
    });
    form = std::make_unique<RecordingForm>(log);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }

  void cleanup() {
    form.reset();
    SetFaultPresenter({});
    const QStringList unexpected = TakeFaults();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
  }
};
