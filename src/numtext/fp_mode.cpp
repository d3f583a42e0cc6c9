#include "numtext/fp_mode.h"

#include <cfenv>

#include "numtext/faults.h"

namespace {
constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

void SetFloatingPointMode() {
  // The default environment is exactly the program's mode: extended precision, round to
  // nearest, all exceptions masked, no flag up.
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
