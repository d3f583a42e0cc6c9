#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/exact_double.h"
#include "loan/interest_search/bisecting_interest_search.h"
#include "loan/interest_search/interest_search.h"
#include "loan/interest_search/trial_rate_table.h"
#include "loan/loan_solvers.h"
#include "numtext/fp_mode.h"

namespace {

// A loan and the bound the searches are given for it. Small bounds keep the stepped search
// short while still putting the bound inside the range of the answers.
struct BoundedLoan {
  TrialLoan loan;
  std::int64_t trialBound;
};

// What a search leaves: the fault that it raised, if any, and PeriodRate.
struct Outcome {
  std::string fault;
  double periodRate;
};

template <typename Search>
Outcome Run(Search search, const BoundedLoan& bounded) {
  LoanValues values;
  values.PeriodCount = bounded.loan.periodCount;
  values.AmortizedPrincipal = bounded.loan.amortizedPrincipal;
  values.Balloon = bounded.loan.balloon;
  values.Payment = bounded.loan.payment;
  values.PeriodRate = -7;
  std::string fault = "none";
  try {
    search(values, bounded.trialBound);
  } catch (const EInterestNotFound&) {
    fault = "EInterestNotFound";
  } catch (const EInvalidOp&) {
    fault = "EInvalidOp";
  } catch (const EZeroDivide&) {
    fault = "EZeroDivide";
  } catch (const EOverflow&) {
    fault = "EOverflow";
  }
  return {fault, values.PeriodRate};
}

std::string Describe(const BoundedLoan& b) {
  char text[200];
  std::snprintf(text, sizeof text,
                "count %.17g amortized %.17g balloon %.17g payment %.17g bound %lld",
                b.loan.periodCount, b.loan.amortizedPrincipal, b.loan.balloon, b.loan.payment,
                static_cast<long long>(b.trialBound));
  return text;
}

// Runs both searches on every loan and requires the same fault and the same PeriodRate bits.
// Returns how often each path and outcome came up, so a test can check that its loans reach
// them all.
std::map<std::string, int> ExpectSameOutcomes(const std::vector<BoundedLoan>& loans) {
  std::map<std::string, int> seen;
  for (const BoundedLoan& b : loans) {
    const Outcome stepped = Run(SteppedInterestSearch, b);
    const Outcome bisecting = Run(BisectingInterestSearch, b);
    EXPECT_EQ(bisecting.fault, stepped.fault) << Describe(b);
    EXPECT_BITS(bisecting.periodRate, stepped.periodRate) << Describe(b);
    if (testing::Test::HasFailure()) break;
    const bool bisected = BisectionApplies(b.loan) && b.trialBound <= kInterestSearchTrialBound;
    ++seen[(bisected ? "bisected " : "stepped ") + stepped.fault];
  }
  ClearFaultFlags();
  return seen;
}

// Deterministic dice: mt19937_64's sequence is fixed by the standard, and the mapping to
// doubles is made here rather than by the library's distributions.
class LoanDice {
 public:
  explicit LoanDice(std::uint64_t seed) : engine_(seed) {}
  double Uniform() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
  double Between(double low, double high) { return low + (high - low) * Uniform(); }
  double LogBetween(double low, double high) { return low * std::pow(high / low, Uniform()); }
  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return choices.begin()[engine_() % choices.size()];
  }

 private:
  std::mt19937_64 engine_;
};

// Counts from far below a period to far beyond any term, with integer terms, negative terms,
// terms so short that trial payments fall back, and zero.
double RandomPeriodCount(LoanDice& dice) {
  const double kind = dice.Uniform();
  if (kind < 0.50) return dice.LogBetween(1e-4, 1e4);
  if (kind < 0.70) return std::round(dice.Between(1, 480));
  if (kind < 0.80) return dice.LogBetween(1e4, 1e12);
  if (kind < 0.90) return -dice.LogBetween(1e-2, 1e6);
  if (kind < 0.97) return dice.LogBetween(1e-16, 1e-9);
  return 0;
}

// No balloon, a share of the principal up to two and a half times it, an unrelated one, or a
// negative one, which can make the trial payment rise and fall again.
double RandomBalloon(LoanDice& dice, double principal) {
  const double kind = dice.Uniform();
  if (kind < 0.40) return 0;
  if (kind < 0.75) return principal * dice.Between(0, 2.5);
  if (kind < 0.90) return dice.LogBetween(1e-2, 1e9);
  if (kind < 0.95) return -principal * dice.Uniform();
  return -dice.LogBetween(1e-2, 1e9);
}

// The trial payment at a trial near or beyond the bound, now and then moved a little, an
// unrelated payment of either sign, or no number at all.
double RandomPayment(LoanDice& dice, const TrialLoan& loan, std::int64_t trialBound) {
  const double kind = dice.Uniform();
  if (kind < 0.02) return dice.Pick({HUGE_VAL, -HUGE_VAL});
  if (kind < 0.20) return dice.Pick({1.0, -1.0}) * dice.LogBetween(1e-3, 1e12);
  const auto target = std::llround(dice.LogBetween(1, 1.5 * static_cast<double>(trialBound)));
  const double trialPayment = TrialPayment(TrialRate(target), loan);
  if (kind < 0.50) return trialPayment;
  if (kind < 0.75) return trialPayment * (1 + dice.Between(-1e-5, 1e-5));
  return trialPayment + dice.Between(-0.02, 0.02);
}

std::vector<BoundedLoan> RandomLoans(std::uint64_t seed, int count) {
  LoanDice dice(seed);
  std::vector<BoundedLoan> loans;
  for (int i = 0; i < count; ++i) {
    const double principal = dice.Uniform() < 0.02 ? HUGE_VAL : dice.LogBetween(1e-2, 1e9);
    const double balloon = RandomBalloon(dice, principal);
    BoundedLoan b{{RandomPeriodCount(dice), principal - balloon, balloon, 0},
                  dice.Pick<std::int64_t>({1, 2, 63, 64, 65, 129, 1000, 4096, 20000})};
    b.loan.payment = RandomPayment(dice, b.loan, b.trialBound);
    loans.push_back(b);
  }
  return loans;
}

TEST(BisectingInterestSearch, AgreesWithTheSteppedSearchOnRandomLoans) {
  const auto seen = ExpectSameOutcomes(RandomLoans(20240611, 4000));
  for (const char* path :
       {"bisected none", "bisected EInterestNotFound", "stepped none", "stepped EInterestNotFound",
        "stepped EZeroDivide", "stepped EOverflow", "stepped EInvalidOp"}) {
    EXPECT_GT(seen.count(path), 0u) << "no random loan took the path " << path;
  }
}

// Payments that put the trial payment of a chosen trial within 1e-12, or a few ulps, of either
// edge of the stopping test: the tolerance below the payment, and the payment itself.
std::vector<double> PaymentsAtTheEdges(double trialPayment) {
  std::vector<double> payments;
  for (const long double edge : {static_cast<long double>(trialPayment) + kPaymentTolerance,
                                 static_cast<long double>(trialPayment)}) {
    for (const long double offset : {-1e-12L, -3e-13L, -1e-13L, 0.0L, 1e-13L, 3e-13L, 1e-12L})
      payments.push_back(static_cast<double>(edge + offset));
    double up = static_cast<double>(edge);
    double down = up;
    for (int ulps = 1; ulps <= 2; ++ulps) {
      up = std::nextafter(up, HUGE_VAL);
      down = std::nextafter(down, -HUGE_VAL);
      payments.push_back(up);
      payments.push_back(down);
    }
  }
  return payments;
}

// Loans whose trial payment at a trial between nearestTrial and farthestTrial lies at the edges
// of the stopping test; every nth of the payments at the edges is kept.
std::vector<BoundedLoan> LoansAtTheEdges(std::uint64_t seed, int count, double nearestTrial,
                                         double farthestTrial, std::int64_t trialBound,
                                         std::size_t nth) {
  LoanDice dice(seed);
  std::vector<BoundedLoan> loans;
  for (int i = 0; i < count; ++i) {
    const double principal = dice.LogBetween(1e-2, 1e9);
    const double balloon = dice.Pick({0.0, 0.0, 0.5, 1.0}) * principal;
    const double periodCount =
        dice.Uniform() < 0.5 ? std::round(dice.Between(1, 480)) : dice.LogBetween(1e-3, 1e4);
    const TrialLoan loan{periodCount, principal - balloon, balloon, 0};
    const auto trial = std::llround(dice.LogBetween(nearestTrial, farthestTrial));
    const std::vector<double> payments = PaymentsAtTheEdges(TrialPayment(TrialRate(trial), loan));
    for (std::size_t p = i % nth; p < payments.size(); p += nth) {
      BoundedLoan b{loan, trialBound};
      b.loan.payment = payments[p];
      loans.push_back(b);
    }
  }
  return loans;
}

TEST(BisectingInterestSearch, AgreesWithTheSteppedSearchAtTheEdgesOfTheStoppingTest) {
  ExpectSameOutcomes(LoansAtTheEdges(77, 200, 1, 3000, 4096, 1));
}

TEST(BisectingInterestSearch, AgreesWithTheSteppedSearchFarUpTheRates) {
  // Trials from 1e5 to 3e5, rates of 1 to 3 per period, under the real bound.
  ExpectSameOutcomes(LoansAtTheEdges(11, 3, 1e5, 3e5, kInterestSearchTrialBound, 8));
}

// The margin that the bisection rests on, at the corners of its domain: the least count, the
// largest values, and the first and last rates.
TEST(BisectingInterestSearch, TrialPaymentNeverFallsAtTheCornersOfTheDomain) {
  const TrialLoan corners[] = {
      {1e-3, 1, 0, 0}, {1e-3, 1e300, 1e300, 0}, {1e-3, 0, 1, 0}, {1e300, 1e300, 1e300, 0}};
  for (const TrialLoan& loan : corners) {
    ASSERT_TRUE(BisectionApplies(loan));
    for (const std::int64_t first : {std::int64_t{1}, kInterestSearchTrialBound - 20'000}) {
      ClearFaultFlags();
      double previous = TrialPayment(TrialRate(first), loan);
      for (std::int64_t trial = first + 1; trial <= first + 20'000; ++trial) {
        const double trialPayment = TrialPayment(TrialRate(trial), loan);
        ASSERT_GE(trialPayment, previous) << "count " << loan.periodCount << ", trial " << trial;
        previous = trialPayment;
      }
      EXPECT_FALSE(FaultFlagged()) << "count " << loan.periodCount;
    }
  }
}

}  // namespace
