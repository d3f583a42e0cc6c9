#pragma once

#include <QWidget>

#include "loan/loan_engine.h"
#include "loan/loan_view.h"
#include "reports/printer.h"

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

  void SetFieldText(LoanField field, const std::string& text) override;
  void SetFieldColor(LoanField field, FieldColor colour) override;

 protected:
  /// Commits a value box when the keyboard focus leaves it for another control of the window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Handler = void (TForm1::*)(QObject* Sender);

  void FormCreate(QObject* Sender);
  void PrincipalEditChange(QObject* Sender);
  void TermEditChange(QObject* Sender);
  void InterestEditChange(QObject* Sender);
  void PaymentEditChange(QObject* Sender);
  void BalloonEditChange(QObject* Sender);
  void YearRadioButtonClick(QObject* Sender);
  void WeeksRadioButtonClick(QObject* Sender);
  void MonthsRadioButtonClick(QObject* Sender);
  void MnthPayRadioButton1Click(QObject* Sender);
  void YrpayRadioButton1Click(QObject* Sender);
  void WkPayRadioButton1Click(QObject* Sender);
  void OKButtonClick(QObject* Sender);
  void PrintLoanButton1Click(QObject* Sender);
  void PrintAmortButton1Click(QObject* Sender);
  /// Prints the loan values report with the loan title as the title box shows it.
  void PrintLoanValues();

  /// Creates the controls with their places, texts and tab order (form1_layout.cpp).
  void ApplyLayout();
  /// Binds each control's event to its handler; the layout runs before, so it runs none.
  void BindEvents();
  /// Runs handler for sender under the fault display; false when it ended in a fault.
  bool Dispatch(Handler handler, QObject* sender);
  void BindClick(QPushButton* button, Handler handler);
  void BindSelect(QRadioButton* button, Handler handler);
  QLineEdit* FieldEdit(LoanField field) const;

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
  Printer printer_;
};
