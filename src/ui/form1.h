#pragma once

// The calculator window, the engine's view of the loan.

#include <QWidget>
#include <exception>
#include <functional>

#include "loan/loan_engine.h"
#include "loan/loan_values.h"
#include "loan/loan_view.h"
#include "reports/print_job.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// The calculator window, Form1: five value boxes, the term unit and payment frequency choices,
/// the loan title, OK and the two print buttons. Each event handler makes one call into the loan
/// engine or a report; the engine shows its results through the window as its LoanView.
class TForm1 : public QWidget, public LoanView {
  Q_OBJECT

 public:
  /// Builds the window from its layout and runs FormCreate; the focus waits in PrincipalEdit.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  /// Whether a print is under way.
  bool Printing() const { return printJob_.Running(); }
  /// Whether nothing of a print is left beside the window (see PrintJob::Idle).
  bool PrintIdle() const { return printJob_.Idle(); }
  /// Cancels, within a short bound, every job that the scheduler created for a print and that
  /// was not handed over whole; no job is created afterwards. Safe from any thread.
  void CancelPrintAtExit() { printJob_.CancelAtExit(); }

  void SetFieldText(LoanField field, const std::string& text) override;
  void SetFieldColor(LoanField field, FieldColor colour) override;
  void FieldSolved(LoanField field) override;

 protected:
  /// Commits a value box when the keyboard focus leaves it for another control of the window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Handler = void (TForm1::*)();

  /// One value box: the engine's field, the box that shows it and the handler that commits it.
  struct ValueBox {
    LoanField field;
    QLineEdit* TForm1::*box;
    Handler commit;
  };
  static const ValueBox kValueBoxes[];

  void FormCreate();
  void PrincipalEditChange();
  void TermEditChange();
  void InterestEditChange();
  void PaymentEditChange();
  void BalloonEditChange();
  void YearRadioButtonClick();
  void WeeksRadioButtonClick();
  void MonthsRadioButtonClick();
  void MnthPayRadioButton1Click();
  void YrpayRadioButton1Click();
  void WkPayRadioButton1Click();
  void OKButtonClick();
  void PrintLoanButton1Click();
  void PrintAmortButton1Click();
  /// Hands the text of the field's box to the engine.
  void CommitField(LoanField field);
  /// Prints the loan values report with the loan title as the title box shows it.
  void PrintLoanValues();
  /// How a report is printed: on the printer, from the loan values, under the loan title.
  using ReportPrint = void (*)(Printer&, LoanValues, const std::function<QString()>&);
  /// Starts the print of a report on the window's print job.
  void PrintReport(ReportPrint print);
  /// Shows the fault a print ended in, like any fault of the window's events.
  void PrintFinished(std::exception_ptr fault);

  /// Creates the controls with their places, texts and tab order (form1_layout.cpp).
  void ApplyLayout();
  /// Binds each control's event to its handler; the layout runs before, so it runs none.
  void BindEvents();
  /// Runs handler under the fault display; false when it ended in a fault.
  bool Dispatch(Handler handler);
  void BindClick(QPushButton* button, Handler handler);
  void BindSelect(QRadioButton* button, Handler handler);
  QLineEdit* FieldEdit(LoanField field) const;
  /// The row of the value box watched, or null when it is no value box.
  const ValueBox* ValueBoxOf(const QObject* watched) const;

  QLineEdit* PrincipalEdit = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* TermEdit = nullptr;
  QLabel* Label2 = nullptr;
  QRadioButton* YearRadioButton = nullptr;
  QRadioButton* WeeksRadioButton = nullptr;
  QRadioButton* MonthsRadioButton = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* InterestEdit = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* PaymentEdit = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* BalloonEdit = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Panel1 = nullptr;
  QPushButton* OKButton = nullptr;
  QLabel* Panel2 = nullptr;
  QRadioButton* MnthPayRadioButton1 = nullptr;
  QRadioButton* YrpayRadioButton1 = nullptr;
  QRadioButton* WkPayRadioButton1 = nullptr;
  QFrame* Shape1 = nullptr;
  QPushButton* PrintLoanButton1 = nullptr;
  QPushButton* PrintAmortButton1 = nullptr;
  QFrame* Shape2 = nullptr;
  QLineEdit* LoanNmEdit1 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;

  LoanEngine engine_{*this};
  PrintJob printJob_;
};
