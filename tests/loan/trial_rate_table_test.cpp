/*
 * Checks that TrialRate, given only a trial's number, returns bit for bit the rate that repeated
 * NextTrialRate steps from kFirstTrialRate reach, then pins four of those rates as literals.
 */
#include <gtest/gtest.h>

#include "common/exact_double.h"
#include "common/table_case.h"
#include "loan/interest_search/interest_search.h"
#include "loan/interest_search/trial_rate_table.h"

namespace {

using table_case::PrintTo;

TEST(TrialRate, EqualsTheSteppedRateAtEveryTrialUpToTheBound) {
  double stepped = kFirstTrialRate;
  for (std::int64_t trial = 1; trial <= kInterestSearchTrialBound; ++trial) {
    const double rate = TrialRate(trial);
    if (std::bit_cast<std::uint64_t>(rate) != std::bit_cast<std::uint64_t>(stepped)) {
      ADD_FAILURE() << "trial " << trial;
      EXPECT_BITS(rate, stepped);
      // Ends at the first mismatch instead of reporting each later trial as well.
      return;
    }
    stepped = NextTrialRate(stepped);
  }
}

struct KnownRate {
  const char* name;
  std::int64_t trial;
  double rate;
};
class TrialRateTest : public testing::TestWithParam<KnownRate> {};

TEST_P(TrialRateTest, AccumulatesTheRoundingOfEveryStep) {
  EXPECT_BITS(TrialRate(GetParam().trial), GetParam().rate);
}

// Trial 401 lies 400 steps of about 0.00001 above 0.001, yet falls just short of 0.005 because
// each addition rounds.
const KnownRate kKnownRates[] = {
    {"First", 1, 0.001},
    {"SixPercentMonthly", 401, 0.004999999999999963},
    {"WithinToleranceFromBelow", 900, 0.00998999999999976},
    {"PaymentEqualToPrincipal", 99876, 0.9997499999980848},
};
INSTANTIATE_TEST_SUITE_P(Table, TrialRateTest, testing::ValuesIn(kKnownRates),
                         table_case::CaseName());

}  // namespace
