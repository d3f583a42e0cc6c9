/*
 * Checks to the last bit at which trial the interest search stops and what it leaves in PeriodRate
 * when it ends by an exception. Each table row goes through SearchLoan into both SolveInterestRate
 * and SteppedInterestSearch, so the two must agree. RateOfTrial replays the steps and turns a
 * trial number into its rate, which the single tests use to tell how far a failed search came.
 */
#include <gtest/gtest.h>

#include "common/exact_double.h"
#include "common/table_case.h"
#include "loan/interest_search/interest_search.h"
#include "loan/loan_solvers.h"

namespace {

using table_case::PrintTo;

// The rate the search tries at the given trial, counted from 1.
double RateOfTrial(std::int64_t trial) {
  // Steps one at a time because the rounding of the steps stays in the result: trial 401 is
  // 0.004999999999999963, not 0.005. A trial of 1 or less gives the first rate.
  double rate = kFirstTrialRate;
  for (std::int64_t i = 1; i < trial; ++i) rate = NextTrialRate(rate);
  return rate;
}

struct SearchCase {
  const char* name;
  double periodCount;
  double amortized;
  double balloon;
  double payment;
  std::int64_t trials;
  double periodRate;
};
LoanValues SearchLoan(const SearchCase& c) {
  LoanValues loan;
  loan.PeriodCount = c.periodCount;
  loan.AmortizedPrincipal = c.amortized;
  loan.Balloon = c.balloon;
  loan.Payment = c.payment;
  return loan;
}

class InterestSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(InterestSearchTest, StopsAtTheFirstPassingTrial) {
  const SearchCase& c = GetParam();
  LoanValues loan = SearchLoan(c);
  // Marker values: the search must leave both fields as they were.
  loan.AmortizingPayment = 3;
  loan.BalloonInterest = 4;
  SolveInterestRate(loan);
  EXPECT_BITS(loan.PeriodRate, c.periodRate);
  EXPECT_BITS(loan.PeriodRate, RateOfTrial(c.trials));
  EXPECT_BITS(loan.AmortizingPayment, 3.0);
  EXPECT_BITS(loan.BalloonInterest, 4.0);
}

TEST_P(InterestSearchTest, SteppedSearchStopsAtTheSameTrial) {
  const SearchCase& c = GetParam();
  LoanValues loan = SearchLoan(c);
  SteppedInterestSearch(loan);
  EXPECT_BITS(loan.PeriodRate, c.periodRate);
}

// A trial passes when its payment is above the wanted one or short of it by no more than about
// 0.01. With only a balloon of 1000, trial 4900 gives 1000 * 0.04999 = 49.99 against 50.
const SearchCase kSearchCases[] = {
    {"WithinToleranceFromBelow", 12, 1000, 0, 88.85, 900, 0.00998999999999976},
    {"FirstTrialAlreadyAbove", 12, 1000, 0, 83.5, 1, 0.001},
    {"PaymentEqualToPrincipal", 12, 1000, 0, 1000, 99876, 0.9997499999980848},
    {"SixPercentMonthlyAccumulatesRounding", 360, 100000, 0, 599.55, 401, 0.004999999999999963},
    {"SmallLoanStopsEarly", 12, 10, 0, 0.89, 750, 0.00848999999999982},
    {"BelowTheInterestFreePayment", 12, 1000, 0, 1, 1, 0.001},
    {"BalloonInterestAloneJustWithinTolerance", 12, 0, 1000, 50, 4900, 0.049990000000004628},
};
INSTANTIATE_TEST_SUITE_P(Table, InterestSearchTest, testing::ValuesIn(kSearchCases),
                         table_case::CaseName());

TEST(InterestSearch, SmallLoanTrialPaymentComesWithinTheTolerance) {
  const TrialLoan loan{12, 10, 0, 0.89};
  // The first two fall short by 0.00997 and 0.00682, near enough to pass; the third is already
  // above 83.5.
  EXPECT_BITS(TrialPayment(0.00848999999999982, loan), 0.8800334842241304);
  EXPECT_BITS(TrialPayment(0.00998999999999976, TrialLoan{12, 1000, 0, 88.85}), 88.84317506889758);
  EXPECT_BITS(TrialPayment(0.001, TrialLoan{12, 1000, 0, 83.5}), 83.87599255696227);
}

TEST(InterestSearch, FaultingTrialLeavesItsRateInPeriodRate) {
  // A term of 1e-20 periods makes (1 + rate)^-count exactly 1: the first trial divides by zero.
  LoanValues loan;
  loan.PeriodCount = 1e-20;
  loan.AmortizedPrincipal = 1000;
  loan.Payment = 100;
  // A stale rate, which the search must overwrite before it works out the first trial payment.
  loan.PeriodRate = 5;
  EXPECT_THROW(SolveInterestRate(loan), EZeroDivide);
  EXPECT_BITS(loan.PeriodRate, kFirstTrialRate);
}

TEST(InterestSearch, InfinitePaymentAgainstInfiniteTrialIsInvalidAfterTheStep) {
  LoanValues loan;
  loan.PeriodCount = 12;
  loan.AmortizedPrincipal = std::numeric_limits<double>::infinity();
  loan.Payment = std::numeric_limits<double>::infinity();
  EXPECT_THROW(SolveInterestRate(loan), EInvalidOp);
  // Infinity minus infinity is the invalid operation, and by then the rate has moved on to the
  // second trial.
  EXPECT_BITS(loan.PeriodRate, RateOfTrial(2));
}

TEST(InterestSearch, GivesUpAtTheBoundWhenNoRateCanReachThePayment) {
  // A negative term without a balloon makes every trial payment negative.
  LoanValues loan;
  // At rate 0.01 the divisor is 1 - 1.01^12 = -0.1268, so the trial payment is 10 / -0.1268 =
  // -78.85.
  loan.PeriodCount = -12;
  loan.AmortizedPrincipal = 1000;
  loan.Payment = 88.85;
  try {
    SolveInterestRate(loan);
    FAIL() << "the search ended";
  } catch (const EInterestNotFound& fault) {
    EXPECT_STREQ(fault.what(), "No interest rate was found for these values");
  }
  // The last rate tried stays in place, with no step beyond the bound.
  EXPECT_BITS(loan.PeriodRate, RateOfTrial(kInterestSearchTrialBound));
}

TEST(InterestSearch, GivesUpAtTheBoundWhenEveryTrialPaymentFallsShort) {
  // The trial payment at 100 per period is about 100000: a payment of 1e9 is never reached.
  LoanValues loan;
  loan.PeriodCount = 12;
  loan.AmortizedPrincipal = 1000;
  loan.Payment = 1e9;
  EXPECT_THROW(SolveInterestRate(loan), EInterestNotFound);
  EXPECT_BITS(loan.PeriodRate, RateOfTrial(kInterestSearchTrialBound));
}

}  // namespace
