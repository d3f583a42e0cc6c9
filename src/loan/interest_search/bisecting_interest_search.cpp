#include "loan/interest_search/bisecting_interest_search.h"

#include <algorithm>
#include <cmath>

#include "loan/interest_search/trial_rate_table.h"
#include "loan/loan_faults.h"
#include "numtext/fp_mode.h"

namespace {

// The domain where successive trial payments provably never fall, so that the trials that stop
// the search form one run from the first of them on; docs/interest-search.md gives the argument
// and the measurements. Counts below a thousandth are stepped: near 1e-12 the cancellation in
// 1 - (1 + rate)^-count outgrows the step between trials.
constexpr double kLeastPeriodCount = 1e-3;

// Trial payments stay far inside the double range for values up to this, so no trial overflows.
constexpr double kLargestValue = 1e300;

// Trials just below the first stopping one that are evaluated too: a trial payment that fell
// back would show there, where the stopping test is decided by the smallest differences.
constexpr std::int64_t kTrialsConfirmedBelow = 4;

bool Stops(std::int64_t trial, const TrialLoan& loan) {
  return StopsSearch(TrialPayment(TrialRate(trial), loan), loan);
}

constexpr std::int64_t kNoTrialStops = 0;
constexpr std::int64_t kTrialPaymentFell = -1;

// The first trial up to trialBound that stops the search; kNoTrialStops when none does, and
// kTrialPaymentFell when a trial below the first stopping one stops it too. A trial payment
// that stops the search is either above the payment, or within the tolerance below it, where
// the distance only shrinks as the trial payment grows; so when trial payments never fall, the
// trials that stop the search are all those from the first one on, and bisection finds it.
std::int64_t FirstStoppingTrial(const TrialLoan& loan, std::int64_t trialBound) {
  if (Stops(1, loan)) return 1;
  // Gallop: trials 2, 4, 8, 16, ... until one stops the search, then bisect below it.
  std::int64_t running = 1;
  std::int64_t stopping = 0;
  for (std::int64_t stride = 1; stopping == 0; stride *= 2) {
    if (running == trialBound) return kNoTrialStops;
    const std::int64_t trial = std::min(running + stride, trialBound);
    if (Stops(trial, loan)) {
      stopping = trial;
    } else {
      running = trial;
    }
  }
  while (stopping - running > 1) {
    const std::int64_t middle = running + (stopping - running) / 2;
    if (Stops(middle, loan)) {
      stopping = middle;
    } else {
      running = middle;
    }
  }
  for (std::int64_t trial = std::max<std::int64_t>(1, running - kTrialsConfirmedBelow);
       trial < running; ++trial) {
    if (Stops(trial, loan)) return kTrialPaymentFell;
  }
  return stopping;
}

}  // namespace

bool BisectionApplies(const TrialLoan& loan) {
  const auto within = [](double value, double least) {
    return value >= least && value <= kLargestValue;
  };
  return within(loan.periodCount, kLeastPeriodCount) && within(loan.amortizedPrincipal, 0.0) &&
         within(loan.balloon, 0.0) && std::isfinite(loan.payment);
}

void BisectingInterestSearch(LoanValues& record, std::int64_t trialBound) {
  const TrialLoan loan{record.PeriodCount, record.AmortizedPrincipal, record.Balloon,
                       record.Payment};
  if (!BisectionApplies(loan) || trialBound < 1 || trialBound > kInterestSearchTrialBound) {
    SteppedInterestSearch(record, trialBound);
    return;
  }
  ClearFaultFlags();
  const std::int64_t trial = FirstStoppingTrial(loan, trialBound);
  // Neither can happen in the domain; should it, the stepped search still gives the answer.
  if (trial == kTrialPaymentFell || FaultFlagged()) {
    SteppedInterestSearch(record, trialBound);
    return;
  }
  if (trial == kNoTrialStops) {
    record.PeriodRate = TrialRate(trialBound);
    throw EInterestNotFound();
  }
  record.PeriodRate = TrialRate(trial);
}
