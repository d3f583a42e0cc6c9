// The calculator window: its event handlers, each one call into the engine or a report, and the
// engine's view of it.

#include "ui/form1.h"

#include <cstdlib>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "loan/loan_values.h"
#include "reports/amortization_schedule.h"
#include "reports/loan_values_report.h"
#include "ui/show_fault.h"
#include "ui/single_press.h"
#include "ui/solved_look.h"
#include "ui/spoken_window.h"

namespace {

// Eats the mouse press that is on its way to a control, and the release that ends it. A click
// whose commit failed stops there: the user sees the fault first and clicks again if the action
// is still wanted. Under a real pointer the release happens while the fault box is up and never
// reaches the control, so letting the press through would leave a button held down.
class ClickSwallower final : public QObject {
 public:
  explicit ClickSwallower(QWidget* control) : QObject(control) {
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (!pressEaten_) {
          pressEaten_ = true;
          return true;
        }
        // The release was lost under the fault box; this is a new click, and it acts.
        Finish(watched);
        return false;
      case QEvent::MouseButtonRelease:
        Finish(watched);
        return true;
      default:
        return false;
    }
  }

 private:
  void Finish(QObject* watched) {
    watched->removeEventFilter(this);
    deleteLater();
  }

  bool pressEaten_ = false;
};

}  // namespace

const TForm1::ValueBox TForm1::kValueBoxes[] = {
    {lfPrincipal, &TForm1::PrincipalEdit, &TForm1::PrincipalEditChange},
    {lfTerm, &TForm1::TermEdit, &TForm1::TermEditChange},
    {lfInterest, &TForm1::InterestEdit, &TForm1::InterestEditChange},
    {lfPayment, &TForm1::PaymentEdit, &TForm1::PaymentEditChange},
    {lfBalloon, &TForm1::BalloonEdit, &TForm1::BalloonEditChange},
};

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  ApplyLayout();
  BindEvents();
  Dispatch(&TForm1::FormCreate);
  // The first focus counts as coming from the keyboard: the "0" is selected, ready to be typed
  // over.
  PrincipalEdit->setFocus(Qt::TabFocusReason);
  PrincipalEdit->selectAll();
}

TForm1::~TForm1() {
  // The boxes lose the focus while the window is taken down; nothing may commit then.
  for (const ValueBox& row : kValueBoxes) (this->*row.box)->removeEventFilter(this);
}

void TForm1::SetFieldText(LoanField field, const std::string& text) {
  FieldEdit(field)->setText(QString::fromStdString(text));
}

void TForm1::SetFieldColor(LoanField field, FieldColor colour) {
  ShowSolved(FieldEdit(field), colour == clLime);
  DescribeSolved(FieldEdit(field), colour == clLime);
}

void TForm1::FieldSolved(LoanField field) {
  TellSolved(FieldEdit(field));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Qt reports a focus-out also when the window loses its activation (another window, the fault
    // box, minimizing, closing) or a popup menu opens. Only a move by Tab, Shift+Tab or a click to
    // another control of this window leaves the box; the focus has already moved on by now.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool byUser = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                        reason == Qt::MouseFocusReason;
    QWidget* next = QApplication::focusWidget();
    const ValueBox* left = ValueBoxOf(watched);
    if (left && byUser && next && next != watched && next->window() == this) {
      if (!Dispatch(left->commit)) {
        if (reason == Qt::MouseFocusReason) {
          new ClickSwallower(next);
        } else if (auto* box = qobject_cast<QLineEdit*>(next)) {
          // The fault box can take the focus-in that selects a box's text when Tab enters it.
          box->selectAll();
        }
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::BindEvents() {
  for (const ValueBox& row : kValueBoxes) (this->*row.box)->installEventFilter(this);
  BindSelect(YearRadioButton, &TForm1::YearRadioButtonClick);
  BindSelect(WeeksRadioButton, &TForm1::WeeksRadioButtonClick);
  BindSelect(MonthsRadioButton, &TForm1::MonthsRadioButtonClick);
  BindSelect(MnthPayRadioButton1, &TForm1::MnthPayRadioButton1Click);
  BindSelect(YrpayRadioButton1, &TForm1::YrpayRadioButton1Click);
  BindSelect(WkPayRadioButton1, &TForm1::WkPayRadioButton1Click);
  BindClick(OKButton, &TForm1::OKButtonClick);
  BindClick(PrintLoanButton1, &TForm1::PrintLoanButton1Click);
  BindClick(PrintAmortButton1, &TForm1::PrintAmortButton1Click);
  IgnoreKeyRepeat(PrintLoanButton1);
  IgnoreKeyRepeat(PrintAmortButton1);
  connect(&printJob_, &PrintJob::Finished, this, &TForm1::PrintFinished);
}

void TForm1::BindClick(QPushButton* button, Handler handler) {
  connect(button, &QPushButton::clicked, this, [=, this] { Dispatch(handler); });
}

void TForm1::BindSelect(QRadioButton* button, Handler handler) {
  // Only a button that becomes selected acts, by a click or by the arrow keys; a click on the
  // selected button and the unselecting of the one before run nothing.
  connect(button, &QRadioButton::toggled, this, [=, this](bool selected) {
    if (selected) Dispatch(handler);
  });
}

bool TForm1::Dispatch(Handler handler) {
  return RunHandler([=, this] { (this->*handler)(); });
}

QLineEdit* TForm1::FieldEdit(LoanField field) const {
  for (const ValueBox& row : kValueBoxes) {
    if (row.field == field) return this->*row.box;
  }
  std::abort();  // every LoanField has a box
}

const TForm1::ValueBox* TForm1::ValueBoxOf(const QObject* watched) const {
  for (const ValueBox& row : kValueBoxes) {
    if (this->*row.box == watched) return &row;
  }
  return nullptr;
}

void TForm1::FormCreate() {
  engine_.ResetLoan();
}

void TForm1::CommitField(LoanField field) {
  engine_.CommitFieldText(field, FieldEdit(field)->text().toStdString());
}

void TForm1::PrincipalEditChange() {
  CommitField(lfPrincipal);
}
void TForm1::TermEditChange() {
  CommitField(lfTerm);
}
void TForm1::InterestEditChange() {
  CommitField(lfInterest);
}
void TForm1::PaymentEditChange() {
  CommitField(lfPayment);
}
void TForm1::BalloonEditChange() {
  CommitField(lfBalloon);
}

void TForm1::YearRadioButtonClick() {
  engine_.SetTermUnit(kYearly);
}
void TForm1::WeeksRadioButtonClick() {
  engine_.SetTermUnit(kWeekly);
}
void TForm1::MonthsRadioButtonClick() {
  engine_.SetTermUnit(kMonthly);
}
void TForm1::MnthPayRadioButton1Click() {
  engine_.SetPaymentFrequency(kMonthly);
}
void TForm1::YrpayRadioButton1Click() {
  engine_.SetPaymentFrequency(kYearly);
}
void TForm1::WkPayRadioButton1Click() {
  engine_.SetPaymentFrequency(kWeekly);
}
void TForm1::OKButtonClick() {
  engine_.Recalculate();
}
void TForm1::PrintLoanButton1Click() {
  PrintLoanValues();
}

void TForm1::PrintAmortButton1Click() {
  PrintReport(&PrintAmortizationSchedule);
}

void TForm1::PrintLoanValues() {
  PrintReport(&PrintLoanValuesReport);
}

// The reports print from a copy of the loan values and of the title as the press found them: the
// job lays them out beside the window, which goes on with its events meanwhile. A print button
// pressed then is refused ("Printing in progress") and shown like any fault.
void TForm1::PrintReport(ReportPrint print) {
  printJob_.Start([print, loan = engine_.Values(), title = LoanNmEdit1->text()](Printer& printer) {
    print(printer, loan, [&] { return title; });
  });
}

void TForm1::PrintFinished(std::exception_ptr fault) {
  if (fault) RunHandler([&] { std::rethrow_exception(fault); });
}
