#pragma once

#include <cstdint>

#include "loan/loan_values.h"
#include "numtext/faults.h"

/// 1 - (1 + rate)^(-count), rounded to double.
double DiscountComplement(double rate, double count);

/// Payment from PeriodRate, PeriodCount, AmortizedPrincipal and Balloon.
void SolvePayment(LoanValues& loan);
/// Principal from PeriodRate, PeriodCount, AmortizingPayment and Balloon.
void SolvePrincipal(LoanValues& loan);
/// PeriodCount by logarithms; sets TermUnsolved when the payment does not exceed the interest.
void SolveTerm(LoanValues& loan);
/// PeriodRate by stepping up from 0.001 per period in steps of 0.00001.
void SolveInterestRate(LoanValues& loan);

/// Raised when the interest search tries kInterestSearchTrialBound rates without an answer.
class EInterestNotFound : public Exception {
 public:
  EInterestNotFound() : Exception("No interest rate was found for these values") {}
};
