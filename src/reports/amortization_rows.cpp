#include "reports/amortization_rows.h"

namespace {
// The constant of the end test: the extended value nearest to 0.01, not the double.
constexpr long double kCent = 0.01L;
}  // namespace

AmortizationRows::AmortizationRows(const LoanValues& loan)
    : periodRate_(loan.PeriodRate),
      payment_(loan.Payment),
      endAtZero_(kCent),
      endAtBalloon_(Extended(loan.Balloon) + Extended(kCent)),
      balance_(loan.Principal) {}

std::optional<AmortizationRow> AmortizationRows::Next() {
  const Extended balance(balance_);
  if (!(balance > endAtZero_) || !(balance > endAtBalloon_)) return std::nullopt;

  AmortizationRow row;
  row.opening = balance_;
  row.interest = (balance * Extended(periodRate_)).ToDouble();
  // Compared before rounding: the last payment is whatever clears the balance.
  const Extended owed = balance + Extended(row.interest);
  row.payment = owed < Extended(payment_) ? owed.ToDouble() : payment_;
  row.principalPart = (Extended(row.payment) - Extended(row.interest)).ToDouble();
  row.closing = (balance - Extended(row.principalPart)).ToDouble();
  row.number = (Extended(number_) + Extended(1.0L)).ToDouble();

  number_ = row.number;
  balance_ = row.closing;
  return row;
}
