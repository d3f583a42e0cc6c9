#include "loan/interest_search.h"

#include <cmath>

#include "loan/annuity_formulas.h"
#include "loan/loan_solvers.h"
#include "numtext/fp_mode.h"

namespace {

template <typename Arithmetic>
bool StopsSearchIn(double trialPayment, double payment) {
  using Number = typename Arithmetic::Number;
  const Number difference = Number(trialPayment) - Number(payment);
  const Number distance = difference < Number(0.0L) ? -difference : difference;
  return distance < Number(kPaymentTolerance) || trialPayment > payment;
}

// A trial whose plain run raised a flag is run again checked, which raises the fault at the
// operation that caused it. The trial payment comes before the step of the rate, the stopping
// test after it, so PeriodRate holds the stepped rate only for a fault in the test.
void RaiseTrialFault(LoanValues& record, const TrialLoan& loan, double tested, double stepped) {
  record.PeriodRate = tested;
  const double trialPayment = TrialPaymentIn<CheckedArithmetic>(
      tested, loan.periodCount, loan.amortizedPrincipal, loan.balloon);
  record.PeriodRate = stepped;
  StopsSearchIn<CheckedArithmetic>(trialPayment, loan.payment);
  ClearFaultFlags();  // a flag that the checked replay did not confirm is no fault
}

}  // namespace

double NextTrialRate(double rate) { return static_cast<double>(rate + kTrialRateStep); }

// Kept out of line so that every caller rounds the trial payment to double the same way.
[[gnu::noinline]] double TrialPayment(double rate, const TrialLoan& loan) {
  return TrialPaymentIn<PlainArithmetic>(rate, loan.periodCount, loan.amortizedPrincipal,
                                         loan.balloon);
}

bool StopsSearch(double trialPayment, const TrialLoan& loan) {
  return StopsSearchIn<PlainArithmetic>(trialPayment, loan.payment);
}

void SteppedInterestSearch(LoanValues& record) {
  const TrialLoan loan{record.PeriodCount, record.AmortizedPrincipal, record.Balloon,
                       record.Payment};
  double rate = kFirstTrialRate;
  double tested = rate;
  ClearFaultFlags();
  for (std::int64_t trial = 1; trial <= kInterestSearchTrialBound; ++trial) {
    tested = rate;
    const double trialPayment = TrialPayment(tested, loan);
    rate = NextTrialRate(tested);
    const bool stops = StopsSearch(trialPayment, loan);
    // One flag test per trial keeps the search near the cost of its logarithm and exponential.
    if (FaultFlagged()) RaiseTrialFault(record, loan, tested, rate);
    if (stops) {
      record.PeriodRate = tested;
      return;
    }
  }
  record.PeriodRate = tested;
  throw EInterestNotFound();
}
