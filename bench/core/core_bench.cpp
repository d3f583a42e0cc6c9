/*
 * Times two interest searches on the same loans, a bare logarithm-and-exponential loop to set
 * beside them, and the formatting and parsing of numbers. For the searches the benchmark argument
 * is a trial count: CaseFor turns it into a loan, and RunSearch solves that loan afresh in each
 * iteration. The floor loop takes only the period count from the same table.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "loan/interest_search/bisecting_interest_search.h"
#include "loan/interest_search/interest_search.h"
#include "loan/interest_search/trial_rate_table.h"
#include "loan/loan_solvers.h"
#include "numtext/number_text.h"

namespace {

struct SearchCase {
  double periodCount;
  double amortized;
  double payment;
};

// The interest searches that take 401, 900, 99876 and ten million trials. The last pays exactly
// the trial payment of the ten-millionth rate, about 100 per period; a step below it the trial
// payment is 10 lower, so no earlier trial comes within the tolerance.
SearchCase CaseFor(std::int64_t trials) {
  switch (trials) {
    case 401:
      return {360, 100000, 599.55};
    case 900:
      return {12, 1000, 88.85};
    case 99876:
      return {12, 1000, 1000};
    default:
      // TrialLoan's last two zeros are the balloon and the payment. TrialPayment does not read the
      // payment, so zero serves while that payment is being worked out.
      return {12, 1e6, TrialPayment(TrialRate(trials), TrialLoan{12, 1e6, 0, 0})};
  }
}

template <typename Search>
void RunSearch(benchmark::State& state, Search search) {
  const SearchCase c = CaseFor(state.range(0));
  for (auto _ : state) {
    // Built anew each time because a search writes its result into the record it is given.
    LoanValues loan;
    loan.PeriodCount = c.periodCount;
    loan.AmortizedPrincipal = c.amortized;
    loan.Payment = c.payment;
    search(loan);
    benchmark::DoNotOptimize(loan.PeriodRate);
  }
  // Repeats the argument and is not measured, so the table in CaseFor must stay in step with the
  // first rate and the rate step.
  state.counters["trials"] = static_cast<double>(state.range(0));
}

void BM_SteppedInterestSearch(benchmark::State& state) {
  RunSearch(state, [](LoanValues& loan) { SteppedInterestSearch(loan); });
}
BENCHMARK(BM_SteppedInterestSearch)
    ->Arg(401)
    ->Arg(900)
    ->Arg(99876)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMicrosecond);

void BM_BisectingInterestSearch(benchmark::State& state) {
  RunSearch(state, [](LoanValues& loan) { BisectingInterestSearch(loan); });
}
BENCHMARK(BM_BisectingInterestSearch)
    ->Arg(401)
    ->Arg(900)
    ->Arg(99876)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMicrosecond);

// The floor: the same number of trials with nothing but one logarithm and one exponential each.
void BM_LogExpFloor(benchmark::State& state) {
  const auto trials = state.range(0);
  const long double count = CaseFor(trials).periodCount;
  for (auto _ : state) {
    double rate = kFirstTrialRate;
    long double sum = 0;
    for (std::int64_t i = 0; i < trials; ++i) {
      // The long double count and 1.0L select the extended overloads of exp and log.
      sum += std::exp(-count * std::log(1.0L + rate));
      rate = NextTrialRate(rate);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LogExpFloor)->Arg(401)->Arg(900)->Arg(99876)->Unit(benchmark::kMicrosecond);

void BM_FormatFixed(benchmark::State& state) {
  double value = 88.8487886783417;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatFixed(value, 10, 2));
    // Makes the compiler assume value may have changed, so the next formatting cannot reuse an
    // earlier result.
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_FormatFixed);

void BM_FormatFixedLarge(benchmark::State& state) {
  // Near the largest finite double: 309 digits before the point, far beyond the width of 10.
  double value = 1.7976931348623157e308;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatFixed(value, 10, 2));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_FormatFixedLarge);

void BM_ParseReal(benchmark::State& state) {
  // The leading blanks put the skipping of spaces into the timing.
  const std::string text = "   1234.50";
  for (auto _ : state) benchmark::DoNotOptimize(ParseReal(text));
}
BENCHMARK(BM_ParseReal);

void BM_ParseRealExponent(benchmark::State& state) {
  const std::string text = "1.7976931348623157e308";
  for (auto _ : state) benchmark::DoNotOptimize(ParseReal(text));
}
BENCHMARK(BM_ParseRealExponent);

}  // namespace
