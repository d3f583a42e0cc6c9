// The loan engine: what is solved after each change, and what the window is shown of it.

#include "loan/loan_engine.h"

#include <cstdlib>

#include "loan/loan_solvers.h"
#include "numtext/extended.h"
#include "numtext/number_text.h"

namespace {

// Written-back texts longer than this are cut; only magnitudes from about 10^17 reach it.
constexpr std::size_t kMaxFieldText = 20;

// The term and the rate are written back as the solved per-period values give them, so that the
// boxes show what the loan works out to rather than what was typed.
void TermFromPeriodCount(LoanValues& v) {
  v.Term = (Extended(v.PeriodCount) * v.TermUnitsPerYear / v.PaymentsPerYear).ToDouble();
}
void InterestRateFromPeriodRate(LoanValues& v) {
  v.InterestRate = (Extended(v.PeriodRate) * v.PaymentsPerYear * 100.0L).ToDouble();
}

// The five value boxes in the order they are written back: the member each one stores, the
// format of its text, and what is worked out afresh just before it is shown.
struct FieldValue {
  LoanField field;
  double LoanValues::*value;
  int width;
  int decimals;
  void (*refresh)(LoanValues&);
};
constexpr FieldValue kFieldValues[] = {
    {lfPayment, &LoanValues::Payment, 10, 2, nullptr},
    {lfPrincipal, &LoanValues::Principal, 10, 2, nullptr},
    {lfTerm, &LoanValues::Term, 10, 0, TermFromPeriodCount},
    {lfInterest, &LoanValues::InterestRate, 4, 2, InterestRateFromPeriodRate},
    {lfBalloon, &LoanValues::Balloon, 10, 2, nullptr},
};

double& ValueOf(LoanValues& loan, LoanField field) {
  for (const FieldValue& row : kFieldValues) {
    if (row.field == field) return loan.*row.value;
  }
  std::abort();  // every LoanField has a row
}

// The four values the engine can solve, in the order it tests them.
struct SolvableValue {
  SolvedFieldCode code;
  double LoanValues::*value;
  void (*solve)(LoanValues&);
  LoanField field;
};
constexpr SolvableValue kSolvableValues[] = {
    {sfInterest, &LoanValues::InterestRate, SolveInterestRate, lfInterest},
    {sfTerm, &LoanValues::Term, SolveTerm, lfTerm},
    {sfPrincipal, &LoanValues::Principal, SolvePrincipal, lfPrincipal},
    {sfPayment, &LoanValues::Payment, SolvePayment, lfPayment},
};

}  // namespace

void LoanEngine::ResetLoan() {
  LoanValues& v = values_;
  v.Principal = v.Payment = v.InterestRate = v.Term = v.PeriodCount = v.Balloon = v.PeriodRate = 0;
  v.TermUnitsPerYear = kYearly;
  v.PaymentsPerYear = kMonthly;
  v.SolvedField = sfPayment;
}

void LoanEngine::CommitFieldText(LoanField field, std::string_view text) {
  // ParseReal raises before anything is stored when the number is beyond the double range.
  ValueOf(values_, field) = ParseReal(text);
  Recalculate();
}

void LoanEngine::SetTermUnit(double unitsPerYear) {
  values_.TermUnitsPerYear = unitsPerYear;
  Recalculate();
}

void LoanEngine::SetPaymentFrequency(double paymentsPerYear) {
  values_.PaymentsPerYear = paymentsPerYear;
  Recalculate();
}

void LoanEngine::Recalculate() {
  LoanValues& v = values_;
  v.TermUnsolved = 0;
  v.KnownCount = (v.InterestRate > 0) + (v.Term > 0) + (v.Principal > 0) + (v.Payment > 0);

  v.PeriodCount = (Extended(v.Term) / v.TermUnitsPerYear * v.PaymentsPerYear).ToDouble();
  v.PeriodRate = (Extended(0.01L) * v.InterestRate / v.PaymentsPerYear).ToDouble();
  v.AmortizedPrincipal = (Extended(v.Principal) - v.Balloon).ToDouble();
  v.BalloonInterest = (Extended(v.Balloon) * v.PeriodRate).ToDouble();
  v.AmortizingPayment = (Extended(v.Payment) - v.BalloonInterest).ToDouble();
  if (v.KnownCount <= 2) return;

  // A zero in a box makes that value the one to solve; otherwise the last solved value stays.
  if (v.InterestRate == 0 || v.Term == 0 || v.Payment == 0 || v.Principal == 0) {
    v.SolvedField = sfNone;
  }
  for (LoanField field : {lfPrincipal, lfTerm, lfInterest, lfPayment}) {
    view_.SetFieldColor(field, clWindow);
  }
  const SolvableValue* solved = nullptr;
  for (const SolvableValue& candidate : kSolvableValues) {
    if (v.SolvedField != candidate.code && v.*candidate.value != 0) continue;
    candidate.solve(v);
    // Set only after the solver returns: a fault leaves no value marked as solved.
    v.SolvedField = candidate.code;
    view_.SetFieldColor(candidate.field, clLime);
    solved = &candidate;
  }
  // A term that cannot be found is still the solved value, green, with the text that was typed.
  if (v.TermUnsolved != 1) WriteBack();
  // Last, so that the window tells of the solved value as its box shows it.
  if (solved) view_.FieldSolved(solved->field);
}

void LoanEngine::WriteBack() {
  for (const FieldValue& row : kFieldValues) {
    if (row.refresh) row.refresh(values_);
    std::string text = FormatFixed(values_.*row.value, row.width, row.decimals);
    if (text.size() > kMaxFieldText) text.resize(kMaxFieldText);
    view_.SetFieldText(row.field, text);
  }
}
