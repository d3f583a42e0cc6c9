#pragma once

// The interest search by bisection, where it provably finds the rate the stepped search finds.

#include <cstdint>

#include "loan/interest_search/interest_search.h"
#include "loan/loan_values.h"

/// True when the trial payment provably never falls from one trial to the next and no trial up
/// to kInterestSearchTrialBound can fault: the trials that stop the search are then all those
/// from the first one on, and the first can be found by bisection.
bool BisectionApplies(const TrialLoan& loan);

/// Leaves PeriodRate, or raises the fault or EInterestNotFound, exactly as SteppedInterestSearch
/// does with the same trialBound, evaluating a few dozen trials instead of every one up to the
/// result. Loans where BisectionApplies is false are stepped.
void BisectingInterestSearch(LoanValues& loan, std::int64_t trialBound = kInterestSearchTrialBound);
