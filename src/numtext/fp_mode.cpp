#include "numtext/fp_mode.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "numtext/faults.h"

namespace {
constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

long double RoundedToX87Significand(long double value) {
  if (value == 0 || !std::isfinite(value)) return value;
  // The weight of the last of 64 significant bits, never finer than x87's subnormal step 2^-16445.
  // Scaling by powers of two is exact; nearbyint rounds in the current mode, to nearest.
  const int last = std::max(std::ilogb(value) - 63, -16445);
  return std::ldexp(std::nearbyint(std::ldexp(value, -last)), last);
}

void SetFloatingPointMode() {
  // The default environment is exactly the program's mode: extended precision, round to
  // nearest, all exceptions masked, no flag up (on arm64 the precision is the type's own).
  std::fesetenv(FE_DFL_ENV);
}

void ClearFaultFlags() {
  std::feclearexcept(kFaultFlags);
}

bool FaultFlagged() {
  return std::fetestexcept(kFaultFlags) != 0;
}

void RaiseFaultFlags() {
  const int raised = std::fetestexcept(kFaultFlags);
  if (raised == 0) return;
  ClearFaultFlags();
  if (raised & FE_INVALID) throw EInvalidOp();
  if (raised & FE_DIVBYZERO) throw EZeroDivide();
  throw EOverflow();
}
