#include "loan/interest_search/trial_rate_table.h"

#include <array>
#include <cmath>

#include "loan/interest_search/interest_search.h"

namespace {

// Within one binade [2^e, 2^(e+1)) every rate is a multiple of the binade's ulp, so adding the
// step and rounding to double moves every rate by the same amount: the rates of a binade form
// an exact arithmetic progression. Only the step that crosses into the next binade rounds
// differently, so the table keeps one row per binade, taken from NextTrialRate itself.
struct RateBinade {
  std::int64_t firstTrial;
  double firstRate;
  double step;
};

// The rates up to the bound span 17 binades, from 2^-10 to 2^7; a step of 0.00001 only stops
// moving the rate near 2^37, so this is room to spare.
constexpr int kMaxBinades = 40;

struct RateTable {
  std::array<RateBinade, kMaxBinades> binades{};
  int size = 0;

  RateTable() {
    double rate = kFirstTrialRate;
    std::int64_t trial = 1;
    while (trial <= kInterestSearchTrialBound && size < kMaxBinades) {
      const int exponent = std::ilogb(rate);
      const double ulp = std::ldexp(1.0, exponent - 52);
      // Both differences are exact: the rates are multiples of ulp and lie within a factor two.
      const double step = NextTrialRate(rate) - rate;
      const auto room = static_cast<std::int64_t>((std::ldexp(1.0, exponent + 1) - rate) / ulp);
      const auto stride = static_cast<std::int64_t>(step / ulp);
      const std::int64_t trialsInBinade = (room + stride - 1) / stride;
      binades[size++] = {trial, rate, step};
      rate = NextTrialRate(rate + static_cast<double>(trialsInBinade - 1) * step);
      trial += trialsInBinade;
    }
  }
};

const RateTable& Table() {
  static const RateTable table;
  return table;
}

}  // namespace

double TrialRate(std::int64_t trial) {
  const RateTable& table = Table();
  int row = table.size - 1;
  while (row > 0 && table.binades[row].firstTrial > trial) --row;
  const RateBinade& binade = table.binades[row];
  // Exact: the product is a multiple of the binade's ulp below 2^(e+1), and so is the sum.
  return binade.firstRate + static_cast<double>(trial - binade.firstTrial) * binade.step;
}
