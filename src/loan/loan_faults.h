#pragma once

// The loan engine's refusals.

#include "numtext/faults.h"

/// Raised when the interest search reaches its bound without finding a rate for the values.
class EInterestNotFound : public Exception {
 public:
  EInterestNotFound() : Exception("No interest rate was found for these values") {}
};
