#pragma once

// The program's floating-point mode: x87 arithmetic on the full 64-bit significand, rounding to
// nearest with ties to even, and every exception masked in hardware. Invalid operation, division
// by zero and overflow are turned into faults by testing the status flags right after the
// operations that can raise them; underflow, denormal operands and inexact results are not faults.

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
