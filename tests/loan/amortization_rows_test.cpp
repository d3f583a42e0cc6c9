#include "loan/amortization_rows.h"
#include "common/table_case.h"

#include <gtest/gtest.h>

#include "common/exact_double.h"
#include "common/test_loans.h"
#include "loan/schedule_faults.h"
#include "numtext/faults.h"

namespace {

using table_case::PrintTo;

void ExpectRow(const AmortizationRow& actual, const AmortizationRow& expected) {
  EXPECT_BITS(actual.number, expected.number);
  EXPECT_BITS(actual.opening, expected.opening);
  EXPECT_BITS(actual.interest, expected.interest);
  EXPECT_BITS(actual.payment, expected.payment);
  EXPECT_BITS(actual.principalPart, expected.principalPart);
  EXPECT_BITS(actual.closing, expected.closing);
}

// The expected rows come from schedule_oracle.py, which works each step out with exact
// fractions and rounds it to extended and then to double by hand.
struct RowsCase {
  const char* name;
  LoanValues loan;
  std::vector<AmortizationRow> rows;
};
class ScheduleRowsExact : public testing::TestWithParam<RowsCase> {};

TEST_P(ScheduleRowsExact, EveryQuantityBitForBit) {
  const std::vector<AmortizationRow> rows = ScheduleRows(GetParam().loan);
  ASSERT_EQ(rows.size(), GetParam().rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    ExpectRow(rows[i], GetParam().rows[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ScheduleRowsExact,
    testing::Values(
        // 172.55 a month on 1000 at 1%: the sixth payment is lowered to what clears the balance.
        RowsCase{"WorkedExample",
                 ScheduleLoan(1000, 0.01, 172.55, 0),
                 {{0x1.0000000000000p+0, 0x1.f400000000000p+9, 0x1.4000000000000p+3,
                   0x1.591999999999ap+7, 0x1.451999999999ap+7, 0x1.a2b999999999ap+9},
                  {0x1.0000000000000p+1, 0x1.a2b999999999ap+9, 0x1.0bfbe76c8b43ap+3,
                   0x1.591999999999ap+7, 0x1.4859db22d0e56p+7, 0x1.50a322d0e5604p+9},
                  {0x1.8000000000000p+1, 0x1.50a322d0e5604p+9, 0x1.aee54b48d3ae7p+2,
                   0x1.591999999999ap+7, 0x1.4ba26f3f52fc3p+7, 0x1.fb750e0221426p+8},
                  {0x1.0000000000000p+2, 0x1.fb750e0221426p+8, 0x1.44c5cb867bafap+2,
                   0x1.591999999999ap+7, 0x1.4ef36b3d65bc2p+7, 0x1.53fb58636e645p+8},
                  {0x1.4000000000000p+2, 0x1.53fb58636e645p+8, 0x1.b32d3defe9763p+1,
                   0x1.591999999999ap+7, 0x1.524ce4a1d9f3cp+7, 0x1.55a9cc2502d4ep+7},
                  {0x1.8000000000000p+2, 0x1.55a9cc2502d4ep+7, 0x1.b55438814b4dfp+0,
                   0x1.59147496056b8p+7, 0x1.55a9cc2502d4ep+7, 0x0.0p+0}}},
        // The third row closes at 500.03, more than a cent above the balloon: a fourth follows.
        RowsCase{"BalloonWithPaymentShort",
                 ScheduleLoan(1000, 0.01, 175.00, 500),
                 {{0x1.0000000000000p+0, 0x1.f400000000000p+9, 0x1.4000000000000p+3,
                   0x1.5e00000000000p+7, 0x1.4a00000000000p+7, 0x1.a180000000000p+9},
                  {0x1.0000000000000p+1, 0x1.a180000000000p+9, 0x1.0b33333333333p+3,
                   0x1.5e00000000000p+7, 0x1.4d4cccccccccdp+7, 0x1.4e2cccccccccdp+9},
                  {0x1.8000000000000p+1, 0x1.4e2cccccccccdp+9, 0x1.abbe76c8b4396p+2,
                   0x1.5e00000000000p+7, 0x1.50a20c49ba5e3p+7, 0x1.f4089374bc6a8p+8},
                  {0x1.0000000000000p+2, 0x1.f4089374bc6a8p+8, 0x1.40057d1782d38p+2,
                   0x1.5e00000000000p+7, 0x1.53ffd41743e96p+7, 0x1.4a08a9691a75dp+8}}},
        RowsCase{"PaymentAboveBalance",
                 ScheduleLoan(1000, 0.01, 1000, 0),
                 {{0x1.0000000000000p+0, 0x1.f400000000000p+9, 0x1.4000000000000p+3,
                   0x1.f400000000000p+9, 0x1.ef00000000000p+9, 0x1.4000000000000p+3},
                  {0x1.0000000000000p+1, 0x1.4000000000000p+3, 0x1.999999999999ap-4,
                   0x1.4333333333333p+3, 0x1.4000000000000p+3, 0x0.0p+0}}},
        // A balance of exactly the double 0.01 lies above the extended 0.01: one more row.
        RowsCase{"ClosingAtDoubleCent",
                 ScheduleLoan(0.02, 0, 0.01, 0),
                 {{0x1.0000000000000p+0, 0x1.47ae147ae147bp-6, 0x0.0p+0, 0x1.47ae147ae147bp-7,
                   0x1.47ae147ae147bp-7, 0x1.47ae147ae147bp-7},
                  {0x1.0000000000000p+1, 0x1.47ae147ae147bp-7, 0x0.0p+0, 0x1.47ae147ae147bp-7,
                   0x1.47ae147ae147bp-7, 0x0.0p+0}}},
        RowsCase{"PrincipalZero", ScheduleLoan(0, 0.01, 172.55, 0), {}},
        RowsCase{"PrincipalAtBalloonPlusCent", ScheduleLoan(500.01, 0.01, 172.55, 500), {}}),
    table_case::CaseName());

TEST(Rows, EachStepIsRoundedFromExtendedPrecision) {
  // 2500 at 0.25% a month paid by 107.45: row 21 is the first whose steps, done in double
  // alone, would round differently.
  const std::vector<AmortizationRow> rows =
      ScheduleRows(ScheduleLoan(2500, 3.0 / 100 / 12, 107.45, 0));
  ASSERT_EQ(rows.size(), 25u);
  ExpectRow(rows[20], {0x1.5000000000000p+4, 0x1.ab33839fb0272p+8, 0x1.1168a628c2a86p+0,
                       0x1.adccccccccccdp+6, 0x1.a9872a3429c23p+6, 0x1.40d1b912a5b69p+8});
}

TEST(Rows, IteratorStopsAndStaysStoppedAtTheEnd) {
  AmortizationRows rows(ScheduleLoan(1000, 0.01, 1000, 0));
  EXPECT_TRUE(rows.Next());
  EXPECT_TRUE(rows.Next());
  EXPECT_FALSE(rows.Next());
  EXPECT_FALSE(rows.Next());
}

// Schedules that would never end, or only after absurdly many rows, are refused before
// anything is printed.
struct RefusedCase {
  const char* name;
  LoanValues loan;
  std::string message;
};
const std::string kNeverEnds =
    "The payment does not cover the interest, so the balance never comes down and the schedule "
    "would never end";
const std::string kTooLong =
    "The schedule would run to more than 10000 payments, which is too many to print";

class RefusedSchedule : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSchedule, IsRefusedInPlainWords) {
  try {
    ScheduleRows(GetParam().loan);
    ADD_FAILURE() << "no fault";
  } catch (const EScheduleRefused& fault) {
    EXPECT_EQ(fault.Message(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedSchedule,
    testing::Values(
        RefusedCase{"PaymentEqualToTheInterest", ScheduleLoan(1000, 0.01, 10, 0), kNeverEnds},
        RefusedCase{"PaymentBelowTheInterest", ScheduleLoan(1000, 0.01, 9.99, 0), kNeverEnds},
        RefusedCase{"NoPayment", ScheduleLoan(1000, 0.01, 0, 0), kNeverEnds},
        RefusedCase{"NegativePayment", ScheduleLoan(1000, 0, -5, 0), kNeverEnds},
        // Billions of rows: the balance falls by about 1e-12 a month at first.
        RefusedCase{"PaymentAHairAboveTheInterest", ScheduleLoan(1000, 1e-9, 1e-6 + 1e-12, 0),
                    kTooLong},
        // Negative interest pulls the balance towards 200, never below it.
        RefusedCase{"BalanceSettlingAboveTheEnd", ScheduleLoan(1000, -0.5, -100, 0), kTooLong}),
    table_case::CaseName());

TEST(Rows, TheBoundLiesAboveACenturyOfWeeklyPayments) {
  // 100000 over 100 years at 6%, 52.14 payments a year: the payment the engine solves.
  LoanValues loan = ScheduleLoan(100000, 6.0 / 100 / 52.14, 0, 0);
  loan.Payment = 115.36;
  const std::vector<AmortizationRow> rows = ScheduleRows(loan);
  EXPECT_GT(rows.size(), 5000u);
  EXPECT_LT(rows.size(), kMaxScheduleRows);
  EXPECT_EQ(ScheduleRows(loan, rows.size()).size(), rows.size());
  EXPECT_THROW(ScheduleRows(loan, rows.size() - 1), EScheduleRefused);
}

TEST(Rows, AnOverflowInTheRowsIsTheProgramsFault) {
  EXPECT_THROW(ScheduleRows(ScheduleLoan(1e308, 10, 1e308, 0)), EOverflow);
}

}  // namespace
