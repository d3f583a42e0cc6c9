/*
 * Tests the closed formulas for payment, principal and term directly, without the engine. The
 * solvers read derived fields such as AmortizedPrincipal and AmortizingPayment as given, so Loan
 * and TermLoan fill in by hand what a caller must prepare. Results are compared exactly, and the
 * fault tests also fix which fields a throwing solver has already changed.
 */
#include <gtest/gtest.h>

#include "common/exact_double.h"
#include "common/table_case.h"
#include "loan/loan_solvers.h"

namespace {

using table_case::PrintTo;

TEST(DiscountComplement, ExactValues) {
  // The function is 1 - (1 + rate)^-count: 1.01^-12 is 0.88745, which leaves 0.11255.
  EXPECT_BITS(DiscountComplement(0.01, 12), 0.1125507747348463);
  EXPECT_BITS(DiscountComplement(0.005, 360), 0.8339580719616765);
}

TEST(DiscountComplement, RateOfMinusOneDividesByZeroAndBelowIsInvalid) {
  EXPECT_THROW(DiscountComplement(-1, 12), EZeroDivide);
  // The base is -0.5. It is refused even for a whole count, although (-0.5)^-12 would be 4096.
  EXPECT_THROW(DiscountComplement(-1.5, 12), EInvalidOp);
}

TEST(DiscountComplement, PowerBeyondTheDoubleRangeOverflows) {
  // 2^2000 and 0.001^-1000000 both lie far above the largest double, near 2^1024.
  EXPECT_THROW(DiscountComplement(1, -2000), EOverflow);
  EXPECT_THROW(DiscountComplement(-0.999, 1e6), EOverflow);
}

LoanValues Loan(double rate, double count) {
  LoanValues loan;
  loan.PeriodRate = rate;
  loan.PeriodCount = count;
  return loan;
}

TEST(SolvePayment, WithoutBalloon) {
  LoanValues loan = Loan(0.01, 12);
  // Principal stays 0 here: the solver works from AmortizedPrincipal alone.
  loan.AmortizedPrincipal = 1000;
  SolvePayment(loan);
  EXPECT_BITS(loan.AmortizingPayment, 88.8487886783417);
  EXPECT_BITS(loan.BalloonInterest, 0.0);
  EXPECT_BITS(loan.Payment, 88.8487886783417);
}

TEST(SolvePayment, WithBalloon) {
  LoanValues loan = Loan(0.005, 60);
  loan.Principal = 100000;
  loan.Balloon = 50000;
  loan.AmortizedPrincipal = 50000;
  SolvePayment(loan);
  EXPECT_BITS(loan.AmortizingPayment, 966.6400764713959);
  EXPECT_BITS(loan.BalloonInterest, 250.0);
  EXPECT_BITS(loan.Payment, 1216.6400764713958);
}

TEST(SolvePayment, TinyTermDividesByZeroBeforeStoringAnything) {
  // With 1.2e-19 periods the power rounds to 1 and the divisor to 0.
  LoanValues loan = Loan(0.01, 1e-20 * 12);
  loan.AmortizedPrincipal = 1000;
  loan.Payment = 7;
  EXPECT_THROW(SolvePayment(loan), EZeroDivide);
  EXPECT_BITS(loan.AmortizingPayment, 0.0);
  EXPECT_BITS(loan.Payment, 7.0);
}

TEST(SolvePayment, RateThatRoundsToZeroIsInvalid) {
  LoanValues loan = Loan(0.01 * 1e-322 / 12, 12);  // 1e-322 percent a year
  loan.AmortizedPrincipal = 1000;
  EXPECT_THROW(SolvePayment(loan), EInvalidOp);
}

TEST(SolvePrincipal, FromThePaymentInTheBox) {
  LoanValues loan = Loan(0.005, 360);
  loan.Payment = 599.55;
  // Equal to the payment because there is no balloon interest to take off.
  loan.AmortizingPayment = 599.55;
  SolvePrincipal(loan);
  EXPECT_BITS(loan.Principal, 99999.91240892462);
}

struct TermCase {
  const char* name;
  double payment;
  double principal;
  double balloon;
  double rate;
  double periodCount;  // expected; the starting value 7 stands for "left alone"
  int termUnsolved;
};
class SolveTermTest : public testing::TestWithParam<TermCase> {};

// Starts with TermUnsolved set, so a row that expects 0 proves that the solver clears the flag.
LoanValues TermLoan(double payment, double principal, double balloon, double rate) {
  LoanValues loan = Loan(rate, 7);
  loan.Payment = payment;
  loan.Principal = principal;
  loan.Balloon = balloon;
  loan.AmortizedPrincipal = principal - balloon;
  loan.BalloonInterest = balloon * rate;
  loan.AmortizingPayment = payment - loan.BalloonInterest;
  loan.TermUnsolved = 1;
  return loan;
}

TEST_P(SolveTermTest, FindsThePeriodCount) {
  const TermCase& c = GetParam();
  LoanValues loan = TermLoan(c.payment, c.principal, c.balloon, c.rate);
  SolveTerm(loan);
  EXPECT_BITS(loan.PeriodCount, c.periodCount);
  EXPECT_EQ(loan.TermUnsolved, c.termUnsolved);
}

// In the fourth row the balloon interest of 20 leaves 5 of the payment against -1000 to pay off:
// -ln(1 + 10 / 5) / ln(1.01) = -110.41. A negative term is a result, not a failure.
const TermCase kTermCases[] = {
    {"ThirtyYears", 599.55, 100000, 0, 0.005, 360.00088206607626, 0},
    {"JustAboveTheInterest", 500.01, 100000, 0, 0.005, 2169.3650589703275, 0},
    {"OnlyTheInterestIsNoTerm", 500, 100000, 0, 0.005, 7, 1},
    {"BalloonAbovePrincipalGivesNegativeTerm", 25, 1000, 2000, 0.01, -110.40962404966895, 0},
    {"BalloonEqualToPrincipalGivesZeroTerm", 25, 1000, 1000, 0.01, 0.0, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, SolveTermTest, testing::ValuesIn(kTermCases),
                         table_case::CaseName());

TEST(SolveTerm, BalloonInterestEqualToPaymentDividesByZero) {
  LoanValues loan = TermLoan(20, 1000, 2000, 0.01);
  EXPECT_THROW(SolveTerm(loan), EZeroDivide);
  EXPECT_BITS(loan.PeriodCount, 7.0);
  // The flag is already cleared when the division throws, so 0 here does not mean that a term was
  // found.
  EXPECT_EQ(loan.TermUnsolved, 0);
}

TEST(SolveTerm, BalloonInterestAbovePaymentIsInvalid) {
  // The amortizing payment is 15 - 20 = -5, and 1 - (-10 / -5) = -1 has no logarithm.
  LoanValues loan = TermLoan(15, 1000, 2000, 0.01);
  EXPECT_THROW(SolveTerm(loan), EInvalidOp);
  EXPECT_BITS(loan.PeriodCount, 7.0);
}

TEST(SolveTerm, RateOfMinusOneDividesByZero) {
  // 1 + rate is 0, and the logarithm of zero is reported as a division by zero.
  LoanValues loan = TermLoan(20, 1000, 0, -1);
  EXPECT_THROW(SolveTerm(loan), EZeroDivide);
}

}  // namespace
