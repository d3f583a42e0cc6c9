// The program's floating-point mode: x87 arithmetic on the full 64-bit significand, rounding to
// nearest with ties to even, and every exception masked in hardware. Invalid operation, division
// by zero and overflow are turned into faults by testing the status flags right after the
// operations that can raise them; underflow, denormal operands and inexact results are not faults.
// Here are the mode, the flag tests, and the rounding to x87's significand that the extended
// types (numtext/extended.h) apply where long double is wider than x87's format.
#pragma once

#include <limits>

/// True where long double is the x87 80-bit extended format (x86-64). On arm64 there is no x87:
/// long double is IEEE quadruple precision there, with a 113-bit significand.
inline constexpr bool kX87Extended = std::numeric_limits<long double>::digits == 64;

// Only the extended types call these: a value is held to x87's significand by being an Extended
// or an UncheckedExtended, never by a rounding written beside the arithmetic, which a new line
// could forget and only arm64 would show.
namespace detail {

/// value rounded to the nearest value of a 64-bit significand, ties to even, with x87's smallest
/// subnormal step. Used where long double is wider than x87's format.
long double RoundedToX87Significand(long double value);

/// Every extended value and result passes through here: x87 rounds each result to its 64-bit
/// significand, and arm64 rounds its wider results the same way, so that both tell 1 + 1e-20
/// from 1 alike and fault at the same operations. What still differs on arm64 (results rounded
/// twice, and logarithms and exponentials that x87 computes less exactly) stays far below the
/// digits the window and the reports show. Costs nothing on x86-64.
inline long double X87Rounded(long double value) {
  if constexpr (kX87Extended) {
    return value;
  } else {
    return RoundedToX87Significand(value);
  }
}

}  // namespace detail

/// Sets the floating-point mode and clears the status flags; at start-up and after a caught fault.
void SetFloatingPointMode();

/// Clears the invalid-operation, division-by-zero and overflow flags.
void ClearFaultFlags();

/// Throws EInvalidOp, EZeroDivide or EOverflow when the matching flag is up, in that order.
void RaiseFaultFlags();

/// True when invalid operation, division by zero or overflow has been flagged since the last clear.
bool FaultFlagged();

/// Makes the compiler finish computing value before the code that follows, and assume that the
/// code before may have changed it, so that flag tests cannot be moved across the arithmetic.
template <typename T>
inline void PinOrder(T& value) {
  asm volatile("" : "+m"(value));
}
