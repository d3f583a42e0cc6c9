#include "loan/amortization_rows.h"

#include <string>

#include "loan/schedule_faults.h"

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

std::vector<AmortizationRow> ScheduleRows(const LoanValues& loan, std::size_t maxRows) {
  std::vector<AmortizationRow> rows;
  AmortizationRows next(loan);
  while (const std::optional<AmortizationRow> row = next.Next()) {
    // With no negative interest, a row that leaves the balance where it was or higher is
    // followed by rows that do the same: the schedule would never end.
    if (loan.PeriodRate >= 0 && row->closing >= row->opening) {
      throw EScheduleRefused(
          "The payment does not cover the interest, so the balance never comes down and the "
          "schedule would never end");
    }
    if (rows.size() == maxRows) {
      throw EScheduleRefused("The schedule would run to more than " + std::to_string(maxRows) +
                             " payments, which is too many to print");
    }
    rows.push_back(*row);
  }
  return rows;
}
