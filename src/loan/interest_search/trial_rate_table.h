#pragma once

// The interest search's trial rates, found without taking the steps.

#include <cstdint>

/// The rate that the interest search tries at trial, counted from 1, for any trial up to
/// kInterestSearchTrialBound: the very double that NextTrialRate gives after trial - 1 steps
/// from kFirstTrialRate, found without taking the steps.
double TrialRate(std::int64_t trial);
