/*
 * Drives the loan engine as a window does: text is committed to a box, the engine picks the value
 * to solve, and the results come back through the view. RecordingView keeps the boxes and a log of
 * the calls, while the fixture gives a fresh engine to each test. With fewer than three of
 * principal, term, interest and payment known, the view hears nothing; from the third on, a commit
 * clears the colours, solves, marks the solved box green, writes the texts and reports the solved
 * value. The tests also fix what remains stored and shown when a step of that chain throws.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/exact_double.h"
#include "common/table_case.h"
#include "loan/interest_search/interest_search.h"
#include "loan/loan_engine.h"
#include "loan/loan_solvers.h"

namespace {

using table_case::PrintTo;

// Indexed by LoanField, as are texts and colours below, so the order must follow the enumeration.
constexpr const char* kFieldNames[] = {"principal", "term", "interest", "payment", "balloon"};

// Shows the boxes as a window would, counts what the engine asked of it, and writes down in
// order what it was told: "text payment", "colour payment lime", "solved payment".
class RecordingView : public LoanView {
 public:
  // A zero stands for a value not yet known, so the view starts with nothing entered and the
  // payment box green.
  std::array<std::string, 5> texts{"0", "0", "0", "0", "0"};
  std::array<FieldColor, 5> colours{clWindow, clWindow, clWindow, clLime, clWindow};
  // Runs on for the life of the view, while a test may clear told to look at one commit alone.
  int calls = 0;
  std::vector<std::string> told;

  void SetFieldText(LoanField field, const std::string& text) override {
    texts[field] = text;
    Tell("text", field);
  }
  void SetFieldColor(LoanField field, FieldColor colour) override {
    colours[field] = colour;
    // Every colour but clLime is logged as the window colour.
    Tell(colour == clLime ? "colour lime" : "colour window", field);
  }
  void FieldSolved(LoanField field) override { Tell("solved", field); }

 private:
  void Tell(const std::string& what, LoanField field) {
    told.push_back(what + " " + kFieldNames[field]);
    ++calls;
  }
};

class LoanEngineTest : public testing::Test {
 protected:
  // Runs after the members below are built, so the engine already has its view when it is reset.
  LoanEngineTest() { engine.ResetLoan(); }

  // Types text into a box and leaves it, as the window commits it.
  void Commit(LoanField field, const std::string& text) {
    // The box is filled first because the engine may write nothing back; the typed text, such as
    // "500" without padding, must then still be there.
    view.texts[field] = text;
    engine.CommitFieldText(field, text);
  }
  const LoanValues& values() const { return engine.Values(); }
  std::string Text(LoanField field) const { return view.texts[field]; }
  FieldColor Colour(LoanField field) const { return view.colours[field]; }
  // Collects all green boxes, not just the first, so that a colour left over from an earlier solve
  // shows up. The balloon is looked at too, although it is never solved for.
  std::vector<LoanField> GreenBoxes() const {
    std::vector<LoanField> green;
    for (LoanField f : {lfPrincipal, lfTerm, lfInterest, lfPayment, lfBalloon})
      if (view.colours[f] == clLime) green.push_back(f);
    return green;
  }
  // The arguments stand in the order in which the engine writes the texts, payment first, not in
  // the order of LoanField.
  void ExpectTexts(const char* payment, const char* principal, const char* term,
                   const char* interest, const char* balloon) const {
    EXPECT_EQ(Text(lfPayment), payment);
    EXPECT_EQ(Text(lfPrincipal), principal);
    EXPECT_EQ(Text(lfTerm), term);
    EXPECT_EQ(Text(lfInterest), interest);
    EXPECT_EQ(Text(lfBalloon), balloon);
  }

  // Must stay above engine: members are built in the order of declaration, and the engine is given
  // this view.
  RecordingView view;
  LoanEngine engine{view};
};

TEST_F(LoanEngineTest, ResetGivesYearsMonthlyAndThePaymentSolved) {
  EXPECT_EQ(values().SolvedField, sfPayment);
  EXPECT_BITS(values().TermUnitsPerYear, 1.0);
  EXPECT_BITS(values().PaymentsPerYear, 12.0);
  // The reset itself tells the view nothing; its starting colours have to match the reset state on
  // their own.
  EXPECT_EQ(view.calls, 0);
}

TEST_F(LoanEngineTest, TypicalRoadSolvesThePaymentOnTheThirdValue) {
  Commit(lfPrincipal, "1000");
  EXPECT_EQ(values().KnownCount, 1);
  Commit(lfTerm, "1");
  EXPECT_EQ(values().KnownCount, 2);
  EXPECT_EQ(view.calls, 0);

  // The third known value starts the first solve: 12 percent a year is 0.01 a month, over 1 * 12
  // payments. All five boxes are then rewritten, the typed ones too, in their fixed formats.
  Commit(lfInterest, "12");
  EXPECT_BITS(values().Payment, 88.8487886783417);
  ExpectTexts("     88.85", "   1000.00", "         1", "12.00", "      0.00");
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{lfPayment});
  EXPECT_EQ(values().SolvedField, sfPayment);

  // The payment box is no longer zero, but the payment stays the solved value, so a change to
  // another box solves it again.
  Commit(lfPrincipal, "2000");
  EXPECT_EQ(Text(lfPayment), "    177.70");
  Commit(lfTerm, "2");
  EXPECT_EQ(Text(lfPayment), "     94.15");
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{lfPayment});
}

TEST_F(LoanEngineTest, SolvesTheTerm) {
  Commit(lfPrincipal, "100000");
  Commit(lfInterest, "6");
  Commit(lfPayment, "599.55");
  EXPECT_BITS(values().PeriodCount, 360.00088206607626);
  EXPECT_BITS(values().Term, 30.000073505506354);
  // The box shows whole units only; Term keeps the fraction, 360.00088 / 12 = 30.00007.
  EXPECT_EQ(Text(lfTerm), "        30");
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{lfTerm});
  EXPECT_EQ(values().SolvedField, sfTerm);
}

TEST_F(LoanEngineTest, PaymentOfOnlyTheInterestFindsNoTermAndWritesNothing) {
  Commit(lfPrincipal, "100000");
  Commit(lfInterest, "6");
  // 100000 * 0.005 is exactly 500, so nothing is left to pay off the principal and no term is long
  // enough.
  Commit(lfPayment, "500");
  EXPECT_EQ(values().SolvedField, sfTerm);
  EXPECT_EQ(values().TermUnsolved, 1);
  // The box turns green although no term was found; only the writing of the texts is left out.
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{lfTerm});
  ExpectTexts("500", "100000", "0", "6", "0");

  Commit(lfTerm, "30");  // the term is still the solved value, and still cannot be found
  EXPECT_EQ(values().TermUnsolved, 1);
  ExpectTexts("500", "100000", "30", "6", "0");

  // A zero typed into a box makes that value the one to solve. The term of 30 now counts as known,
  // which ends the deadlock.
  Commit(lfPayment, "0");
  ExpectTexts("    599.55", " 100000.00", "        30", "6.00", "      0.00");
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{lfPayment});
}

TEST_F(LoanEngineTest, PaymentJustAboveTheInterestGivesALongTerm) {
  Commit(lfPrincipal, "100000");
  Commit(lfInterest, "6");
  Commit(lfPayment, "500.01");
  // One hundredth above the interest gives about 2169.37 monthly payments, or 180.8 years.
  EXPECT_EQ(Text(lfTerm), "       181");
}

TEST_F(LoanEngineTest, SolvesThePrincipal) {
  Commit(lfTerm, "30");
  Commit(lfInterest, "6");
  Commit(lfPayment, "599.55");
  // Not 100000, because 599.55 is the payment rounded to cents.
  EXPECT_EQ(Text(lfPrincipal), "  99999.91");
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{lfPrincipal});
}

TEST_F(LoanEngineTest, SolvesTheInterestFromTheFirstRateOn) {
  Commit(lfPrincipal, "1000");
  Commit(lfTerm, "1");
  Commit(lfPayment, "88.85");
  // The search stops at 0.00999 a month, one step before 0.01, because the payment there is
  // already near enough: 0.00999 * 12 * 100 = 11.988.
  EXPECT_EQ(Text(lfInterest), "11.99");
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{lfInterest});
  // The search begins again at its first rate, not at the one found before; 0.001 a month passes
  // at once and shows as 1.20.
  Commit(lfPayment, "83.5");
  EXPECT_EQ(Text(lfInterest), "1.20");
  EXPECT_EQ(values().SolvedField, sfInterest);
}

TEST_F(LoanEngineTest, InterestSolvedAgainWithANegativeTermGivesUpAtTheBound) {
  Commit(lfPrincipal, "1000");
  Commit(lfTerm, "1");
  Commit(lfPayment, "88.85");
  // A copy, not a reference, since the failing commit goes on changing the view.
  const RecordingView before = view;
  EXPECT_THROW(Commit(lfTerm, "-1"), EInterestNotFound);
  // The colours are cleared before the solver runs and the green one is set only after it returns,
  // so a throw in between leaves none.
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{});
  EXPECT_EQ(values().SolvedField, sfInterest);  // no zero in a box: still the value to solve
  EXPECT_EQ(Text(lfInterest), before.texts[lfInterest]);
  EXPECT_EQ(Text(lfPayment), before.texts[lfPayment]);
}

TEST_F(LoanEngineTest, BalloonChangesThePaymentSolvedAgain) {
  Commit(lfPrincipal, "100000");
  Commit(lfTerm, "5");
  Commit(lfInterest, "6");
  EXPECT_EQ(Text(lfPayment), "   1933.28");
  Commit(lfBalloon, "50000");
  // Only 100000 - 50000 is paid off, at 966.64 a month; the balloon adds its interest of 50000 *
  // 0.005 = 250.
  EXPECT_EQ(Text(lfPayment), "   1216.64");
  EXPECT_BITS(values().AmortizingPayment, 966.6400764713959);
  EXPECT_BITS(values().BalloonInterest, 250.0);
}

TEST_F(LoanEngineTest, TermUnitAndPaymentFrequency) {
  Commit(lfPrincipal, "1000");
  Commit(lfTerm, "12");
  Commit(lfInterest, "12");
  EXPECT_EQ(Text(lfPayment), "     13.13");
  // Recalculates at once. The number in the box is kept and read in the new unit: 12 years were
  // 144 payments, 12 months are 12.
  engine.SetTermUnit(kMonthly);
  EXPECT_EQ(Text(lfPayment), "     88.85");
  EXPECT_EQ(Text(lfTerm), "        12");
}

TEST_F(LoanEngineTest, WeeksWithWeeklyAndMonthlyPayments) {
  engine.SetTermUnit(kWeekly);
  Commit(lfTerm, "52");
  Commit(lfInterest, "10");
  Commit(lfPrincipal, "1000");
  EXPECT_EQ(Text(lfPayment), "     88.14");
  // A year counts as 52.14 weeks, so 52 weeks hold 52 * 12 / 52.14 monthly payments. With weekly
  // payments the factor cancels and the count is exactly 52.
  EXPECT_BITS(values().PeriodCount, 11.967779056386652);
  engine.SetPaymentFrequency(kWeekly);
  EXPECT_EQ(Text(lfPayment), "     20.22");
  EXPECT_BITS(values().PeriodCount, 52.0);
}

TEST_F(LoanEngineTest, TwoValuesMissingRefreshesOnlyTheDerivedValues) {
  Commit(lfPrincipal, "1000");
  Commit(lfInterest, "12");
  // The balloon does not count towards the three known values, so term and payment are both still
  // missing.
  Commit(lfBalloon, "400");
  EXPECT_EQ(view.calls, 0);
  EXPECT_BITS(values().PeriodRate, 0.01);
  EXPECT_BITS(values().AmortizedPrincipal, 600.0);
  EXPECT_BITS(values().BalloonInterest, 4.0);
  // The payment is still 0, and taking off the balloon interest of 400 * 0.01 leaves -4.
  EXPECT_BITS(values().AmortizingPayment, -4.0);
  EXPECT_EQ(values().SolvedField, sfPayment);
}

TEST_F(LoanEngineTest, NegativeValueIsNoZero) {
  Commit(lfPrincipal, "1000");
  Commit(lfTerm, "1");
  Commit(lfInterest, "12");
  Commit(lfPrincipal, "-1000");
  EXPECT_EQ(values().KnownCount, 3);
  EXPECT_EQ(Text(lfPayment), "    -88.85");
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{lfPayment});
}

TEST_F(LoanEngineTest, NegativeZeroCountsAsZero) {
  Commit(lfPrincipal, "1000");
  Commit(lfTerm, "1");
  Commit(lfInterest, "12");
  // Minus zero compares equal to zero, so the principal becomes the value to solve.
  Commit(lfPrincipal, "-0");
  EXPECT_EQ(values().SolvedField, sfPrincipal);
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{lfPrincipal});
  // Solved from the stored payment 88.84878..., not from the 88.85 in its box, which would give
  // 1000.01.
  EXPECT_EQ(Text(lfPrincipal), "   1000.00");
}

TEST_F(LoanEngineTest, FaultLeavesNoBoxGreenAndTheNextRecalculationSolvesNothing) {
  Commit(lfPrincipal, "1000");
  Commit(lfInterest, "12");
  Commit(lfBalloon, "2000");
  // The balloon interest of 2000 * 0.01 uses up the whole payment of 20, so the term solver
  // divides by zero.
  EXPECT_THROW(Commit(lfPayment, "20"), EZeroDivide);
  EXPECT_EQ(values().SolvedField, sfNone);
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{});

  // No box is zero now and no value is marked as solved, so the engine solves nothing but still
  // rewrites the texts.
  Commit(lfTerm, "5");
  ExpectTexts("     20.00", "   1000.00", "         5", "12.00", "   2000.00");
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{});
  EXPECT_EQ(values().SolvedField, sfNone);
}

TEST_F(LoanEngineTest, HugePrincipalTextIsCutToTwentyCharacters) {
  Commit(lfTerm, "1");
  Commit(lfInterest, "10");
  Commit(lfPrincipal, "1e18");
  // In full the text has 19 digits, the point and two decimals, 22 characters; the cut takes the
  // decimals and leaves the point.
  EXPECT_EQ(Text(lfPrincipal), "1000000000000000000.");
}

TEST_F(LoanEngineTest, NumberBeyondTheDoubleRangeChangesNothing) {
  Commit(lfPrincipal, "1000");
  Commit(lfTerm, "1");
  Commit(lfInterest, "12");
  const RecordingView before = view;
  const int calls = view.calls;
  // Calls the engine directly, since Commit would put the text into the view and spoil the
  // comparison below.
  EXPECT_THROW(engine.CommitFieldText(lfPrincipal, "1e400"), EOverflow);
  EXPECT_BITS(values().Principal, 1000.0);
  EXPECT_EQ(values().SolvedField, sfPayment);
  EXPECT_EQ(view.calls, calls);
  EXPECT_EQ(view.texts, before.texts);
}

TEST_F(LoanEngineTest, CommittingAWrittenBackTextStoresTheShownValue) {
  Commit(lfTerm, "1");
  Commit(lfInterest, "12");
  Commit(lfPrincipal, "1000.015");
  EXPECT_EQ(Text(lfPrincipal), "   1000.01");
  EXPECT_BITS(values().Principal, 1000.015);
  // The padded text is read back as it stands, and the digits the box did not show are lost.
  engine.CommitFieldText(lfPrincipal, Text(lfPrincipal));
  EXPECT_BITS(values().Principal, 1000.01);
}

TEST_F(LoanEngineTest, OverflowInTheDerivedValuesKeepsWhatWasStoredBefore) {
  Commit(lfPrincipal, "1000");
  Commit(lfInterest, "12");
  engine.SetPaymentFrequency(kWeekly);
  EXPECT_THROW(Commit(lfTerm, "1.7e308"), EOverflow);  // times 52.14 weeks
  EXPECT_BITS(values().Term, 1.7e308);
  // Term is stored before the product is worked out, so the count keeps its value from when the
  // term was zero.
  EXPECT_BITS(values().PeriodCount, 0.0);
}

}  // namespace

namespace {

struct TinyRateCase {
  const char* name;
  const char* interest;
  bool zeroDivide;  // else an invalid operation
};
// Takes the parameter through WithParamInterface because the fixture already derives from
// testing::Test, which TestWithParam would bring in a second time.
class TinyInterestTest : public LoanEngineTest, public testing::WithParamInterface<TinyRateCase> {};

// A rate so small that 1 + rate is 1 leaves nothing to discount; one that rounds to zero per
// period makes the payment zero over zero.
TEST_P(TinyInterestTest, PaymentSolveFaultsWithoutASpecialCase) {
  Commit(lfPrincipal, "1000");
  Commit(lfTerm, "1");
  // The expected type depends on the row, so the catch clauses sort it out at run time where
  // EXPECT_THROW needs a fixed type.
  try {
    Commit(lfInterest, GetParam().interest);
    // Does not end the test, unlike FAIL, so the boxes are still checked.
    ADD_FAILURE() << "no fault";
  } catch (const EZeroDivide&) {
    EXPECT_TRUE(GetParam().zeroDivide);
  } catch (const EInvalidOp&) {
    EXPECT_FALSE(GetParam().zeroDivide);
  }
  EXPECT_EQ(GreenBoxes(), std::vector<LoanField>{});
}

// 1e-20 percent leaves a rate above zero, divided by a discount of zero. 1e-322 / 1200 is below
// the smallest double and becomes 0, which gives 0 / 0.
INSTANTIATE_TEST_SUITE_P(Table, TinyInterestTest,
                         testing::Values(TinyRateCase{"OneInTenToTheTwenty", "1e-20", true},
                                         TinyRateCase{"RoundsToZeroPerPeriod", "1e-322", false}),
                         table_case::CaseName());

}  // namespace

namespace {

// One commit after others, and all that the engine tells the view for it, in order.
struct SolvedToldCase {
  const char* name;
  std::vector<std::pair<LoanField, const char*>> before;
  std::pair<LoanField, const char*> commit;
  bool faults;
  std::vector<std::string> told;
};
class SolvedToldTest : public LoanEngineTest, public testing::WithParamInterface<SolvedToldCase> {};

// The balloon has no entry: the engine never colours it.
const std::vector<std::string> kColoursCleared = {"colour window principal", "colour window term",
                                                  "colour window interest",
                                                  "colour window payment"};
const std::vector<std::string> kTextsWritten = {"text payment", "text principal", "text term",
                                                "text interest", "text balloon"};

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The view hears which value was solved once the recalculation has written every text, so that
// a window tells of it as its box shows it; and only when a value was solved.
TEST_P(SolvedToldTest, SolvedValueIsToldLastAndOnlyWhenSolved) {
  for (const auto& [field, text] : GetParam().before) {
    // A fault may be part of the setup, as in the row that commits 20 against a balloon of 2000.
    // Other exceptions still fail the test.
    try {
      Commit(field, text);
    } catch (const EMathError&) {
    }
  }
  // Drops what the setup logged, so that only the commit under test is compared.
  view.told.clear();
  const auto [field, text] = GetParam().commit;
  if (GetParam().faults) {
    EXPECT_THROW(Commit(field, text), EMathError);
  } else {
    Commit(field, text);
  }
  EXPECT_EQ(view.told, GetParam().told);
}

// The rows differ in where the chain ends: a missing term is still reported as solved but skips
// the texts, a fault stops after the clearing, and with nothing to solve the texts are written
// without a green box or a report. Solving to an unchanged value is told in full again.
INSTANTIATE_TEST_SUITE_P(
    Table, SolvedToldTest,
    testing::Values(
        SolvedToldCase{
            "PaymentAfterTheTexts",
            {{lfPrincipal, "1000"}, {lfTerm, "1"}},
            {lfInterest, "12"},
            false,
            Joined({kColoursCleared, {"colour lime payment"}, kTextsWritten, {"solved payment"}})},
        SolvedToldCase{
            "PaymentSolvedAgainToTheSameValue",
            {{lfPrincipal, "1000"}, {lfTerm, "1"}, {lfInterest, "12"}},
            {lfInterest, "12"},
            false,
            Joined({kColoursCleared, {"colour lime payment"}, kTextsWritten, {"solved payment"}})},
        SolvedToldCase{"TermNotFoundIsSolvedWithNoText",
                       {{lfPrincipal, "100000"}, {lfInterest, "6"}},
                       {lfPayment, "500"},
                       false,
                       Joined({kColoursCleared, {"colour lime term", "solved term"}})},
        SolvedToldCase{"FaultInTheSolverTellsNoSolve",
                       {{lfPrincipal, "1000"}, {lfInterest, "12"}, {lfBalloon, "2000"}},
                       {lfPayment, "20"},
                       true,
                       kColoursCleared},
        SolvedToldCase{
            "NothingToSolveAfterAFault",
            {{lfPrincipal, "1000"}, {lfInterest, "12"}, {lfBalloon, "2000"}, {lfPayment, "20"}},
            {lfTerm, "5"},
            false,
            Joined({kColoursCleared, kTextsWritten})},
        SolvedToldCase{
            "TwoValuesKnownTellNothing", {{lfPrincipal, "1000"}}, {lfTerm, "1"}, false, {}}),
    table_case::CaseName());

}  // namespace
