/*
 * Solves one loan value from the others: three in closed form, the rate by search. The caller
 * derives the per-period fields first, because the solvers read them from the record they update.
 * A fault part-way keeps the fields already assigned.
 */
#include "loan/loan_solvers.h"

#include "loan/interest_search/annuity_formulas.h"
#include "loan/interest_search/bisecting_interest_search.h"
#include "numtext/extended.h"

double DiscountComplement(double rate, double count) {
  return DiscountComplementIn<CheckedArithmetic>(rate, count);
}

void SolvePayment(LoanValues& loan) {
  const double d = DiscountComplement(loan.PeriodRate, loan.PeriodCount);
  // A zero rate makes d zero, so 0 / 0 faults here before any field is stored.
  loan.AmortizingPayment = (Extended(loan.PeriodRate) / d * loan.AmortizedPrincipal).ToDouble();
  loan.BalloonInterest = (Extended(loan.Balloon) * loan.PeriodRate).ToDouble();
  loan.Payment = (Extended(loan.AmortizingPayment) + loan.BalloonInterest).ToDouble();
}

void SolvePrincipal(LoanValues& loan) {
  const double d = DiscountComplement(loan.PeriodRate, loan.PeriodCount);
  loan.AmortizedPrincipal = (Extended(d) / loan.PeriodRate * loan.AmortizingPayment).ToDouble();
  loan.Principal = (Extended(loan.AmortizedPrincipal) + loan.Balloon).ToDouble();
}

void SolveTerm(LoanValues& loan) {
  loan.TermUnsolved = 0;
  // Compares the whole payment with one period's interest on the whole principal.
  if (!(Extended(loan.Payment) / loan.Principal > Extended(loan.PeriodRate))) {
    // PeriodCount keeps its earlier value, and the engine skips its write-back.
    loan.TermUnsolved = 1;
    return;
  }
  Extended q = Extended(loan.PeriodRate) * loan.AmortizedPrincipal;
  q = q / loan.AmortizingPayment;
  // 1 - q equals (1 + rate)^-count: rate 0.01, principal 1000, payment 20 and no balloon give q =
  // 0.5, about 69.66 periods.
  const Extended a = Ln(Extended(1.0L) - q);
  const Extended b = Ln(Extended(1.0L) + loan.PeriodRate);
  // Zero minus the quotient, so that a zero term is a positive zero.
  loan.PeriodCount = (Extended(0.0L) - a / b).ToDouble();
}

void SolveInterestRate(LoanValues& loan) {
  BisectingInterestSearch(loan);
}
