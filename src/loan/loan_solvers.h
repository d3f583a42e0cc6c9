#pragma once

// The four solvers: principal, term, interest and payment from the other loan values.

#include "loan/loan_faults.h"
#include "loan/loan_values.h"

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
