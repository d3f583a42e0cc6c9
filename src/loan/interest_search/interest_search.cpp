// The stepped interest search: the reference every faster search is checked against, and their
// fallback, with the trial payment and the stopping test that every search shares.
#include "loan/interest_search/interest_search.h"

#include <algorithm>
#include <cmath>

#include "loan/interest_search/annuity_formulas.h"
#include "loan/loan_faults.h"
#include "numtext/extended.h"
#include "numtext/fp_mode.h"

namespace {

template <typename Arithmetic>
bool StopsSearchIn(double trialPayment, double payment) {
  using Number = typename Arithmetic::Number;
  const Number difference = Number(trialPayment) - Number(payment);
  const Number distance = difference < Number(0.0L) ? -difference : difference;
  return distance < Number(kPaymentTolerance) || trialPayment > payment;
}

// Trials run plain in blocks, and the fault flags are tested once a block: testing them after
// every trial would cost a fifth of the search.
constexpr std::int64_t kTrialsPerFlagTest = 64;

// Runs the trials from firstRate again, checked, so that a fault is raised at the operation that
// caused it. The trial payment comes before the step of the rate, the stopping test after it, so
// PeriodRate holds the stepped rate only for a fault in the test.
void ReplayChecked(LoanValues& record, const TrialLoan& loan, double firstRate,
                   std::int64_t trials) {
  double rate = firstRate;
  for (std::int64_t trial = 0; trial < trials; ++trial) {
    record.PeriodRate = rate;
    const double trialPayment = TrialPaymentIn<CheckedArithmetic>(
        rate, loan.periodCount, loan.amortizedPrincipal, loan.balloon);
    rate = NextTrialRate(rate);
    record.PeriodRate = rate;
    if (StopsSearchIn<CheckedArithmetic>(trialPayment, loan.payment)) break;
  }
  ClearFaultFlags();  // a flag that the checked replay did not confirm is no fault
}

}  // namespace

double NextTrialRate(double rate) {
  return static_cast<double>((UncheckedExtended(rate) + kTrialRateStep).Value());
}

// Kept out of every caller, and the result pinned in memory as a double, so that no call site
// can keep the trial payment in extended precision: the stepped and the bisecting search must
// see the very same trial payment for the same rate. GCC's noipa also keeps its analysis from
// crossing the call; clang has no such attribute, and noinline is the nearest it offers.
#if defined(__clang__)
#define TRIAL_PAYMENT_KEPT_OUT_OF_LINE [[gnu::noinline]]
#else
#define TRIAL_PAYMENT_KEPT_OUT_OF_LINE [[gnu::noipa]]
#endif
TRIAL_PAYMENT_KEPT_OUT_OF_LINE double TrialPayment(double rate, const TrialLoan& loan) {
  double trialPayment = TrialPaymentIn<PlainArithmetic>(rate, loan.periodCount,
                                                        loan.amortizedPrincipal, loan.balloon);
  PinOrder(trialPayment);
  return trialPayment;
}

bool StopsSearch(double trialPayment, const TrialLoan& loan) {
  return StopsSearchIn<PlainArithmetic>(trialPayment, loan.payment);
}

void SteppedInterestSearch(LoanValues& record, std::int64_t trialBound) {
  const TrialLoan loan{record.PeriodCount, record.AmortizedPrincipal, record.Balloon,
                       record.Payment};
  double rate = kFirstTrialRate;
  double tested = rate;
  std::int64_t trial = 1;
  ClearFaultFlags();
  while (trial <= trialBound) {
    const double blockRate = rate;
    const std::int64_t blockEnd = std::min(trial + kTrialsPerFlagTest, trialBound + 1);
    const std::int64_t blockStart = trial;
    bool stops = false;
    for (; trial < blockEnd && !stops; ++trial) {
      tested = rate;
      const double trialPayment = TrialPayment(tested, loan);
      rate = NextTrialRate(tested);
      stops = StopsSearch(trialPayment, loan);
    }
    if (FaultFlagged()) ReplayChecked(record, loan, blockRate, trial - blockStart);
    if (stops) {
      record.PeriodRate = tested;
      return;
    }
  }
  record.PeriodRate = tested;
  throw EInterestNotFound();
}
