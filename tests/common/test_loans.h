#pragma once

#include "loan/loan_values.h"

/// The values the loan values report prints. The balloon is set to show that it never is.
inline LoanValues ValuesLoan(double principal, double interestRate, double term,
                             double termUnitsPerYear, double payment) {
  LoanValues loan;
  loan.Principal = principal;
  loan.InterestRate = interestRate;
  loan.Term = term;
  loan.TermUnitsPerYear = termUnitsPerYear;
  loan.Payment = payment;
  loan.Balloon = 777;
  return loan;
}

/// The values the amortization schedule is worked out from.
inline LoanValues ScheduleLoan(double principal, double periodRate, double payment,
                               double balloon) {
  LoanValues loan;
  loan.Principal = principal;
  loan.PeriodRate = periodRate;
  loan.Payment = payment;
  loan.Balloon = balloon;
  return loan;
}
