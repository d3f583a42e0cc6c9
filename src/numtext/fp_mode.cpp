// The floating-point mode and the fault flags through the C library's <cfenv>, and the rounding
// of a quadruple-precision value to x87's 64-bit significand that arm64 needs.
#include "numtext/fp_mode.h"

#include <bit>
#include <cfenv>

#include "numtext/faults.h"

namespace {
constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

long double detail::RoundedToX87Significand(long double value) {
  if constexpr (kX87Extended) {
    return value;
  } else {
    // IEEE quadruple precision: a sign, 15 exponent bits with x87's bias, 112 fraction bits.
    // x87 keeps 63 of those fraction bits, with the same exponent range and the same subnormal
    // step in proportion, so rounding drops the low 49 bits of the magnitude, to nearest with
    // ties to even; a carry runs on into the exponent, up to infinity, as it does on x87.
    __extension__ using Bits = unsigned __int128;
    constexpr Bits kSign = Bits{1} << 127;
    constexpr Bits kDropped = (Bits{1} << 49) - 1;
    constexpr Bits kHalf = Bits{1} << 48;
    constexpr Bits kInfinity = Bits{0x7fff} << 112;
    const Bits bits = std::bit_cast<Bits>(value);
    Bits magnitude = bits & ~kSign;
    if (magnitude >= kInfinity) return value;  // an infinity or a NaN
    const Bits dropped = magnitude & kDropped;
    magnitude -= dropped;
    if (dropped > kHalf || (dropped == kHalf && (magnitude >> 49 & 1) != 0)) {
      magnitude += kDropped + 1;
      if (magnitude == kInfinity) std::feraiseexcept(FE_OVERFLOW | FE_INEXACT);
    }
    return std::bit_cast<long double>((bits & kSign) | magnitude);
  }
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
