#pragma once

// The interest search: the rate per period stepped from its first trial until the payment fits.

#include <cstdint>

#include "loan/loan_values.h"

/// The interest search's constants: rates per period, and the stopping tolerance in money.
inline constexpr double kFirstTrialRate = 0.001;
inline constexpr long double kTrialRateStep = 0.00001L;
inline constexpr long double kPaymentTolerance = 0.01L;

/// The most rates the search tries before it gives up: rates up to about 100 per period. The
/// bisecting search reaches it in microseconds, but loans outside its domain are still stepped
/// one trial at a time, about a second for this many trials on a desktop machine.
inline constexpr std::int64_t kInterestSearchTrialBound = 10'000'000;

/// The rate tried after rate: rate plus the step, rounded to double, so the rounding accumulates.
double NextTrialRate(double rate);

/// What one trial reads of the loan.
struct TrialLoan {
  double periodCount;
  double amortizedPrincipal;
  double balloon;
  double payment;
};

/// The trial payment at rate, rounded to double. Computed without fault checks: the caller
/// tests the flags afterwards. Every search evaluates its trials through this one function.
double TrialPayment(double rate, const TrialLoan& loan);

/// True when a trial payment ends the search: within the tolerance of the payment, or above it.
bool StopsSearch(double trialPayment, const TrialLoan& loan);

/// Steps the rate up from 0.001 per period by 0.00001 until a trial payment stops the search,
/// and stores the rate that gave it in PeriodRate. On a fault, PeriodRate holds the rate whose
/// trial faulted; past trialBound trials it holds the last rate tried and EInterestNotFound is
/// raised. The reference for every faster search, and their fallback.
void SteppedInterestSearch(LoanValues& loan, std::int64_t trialBound = kInterestSearchTrialBound);
