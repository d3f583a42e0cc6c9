#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

#include "common/exact_double.h"
#include "numtext/extended.h"
#include "numtext/faults.h"
#include "numtext/fp_mode.h"

namespace {

TEST(CheckedArithmetic, EachFaultComesFromTheOperationThatRaisesIt) {
  const Extended zero(0.0L), one(1.0L), huge(1e4000L);
  EXPECT_THROW(one / zero, EZeroDivide);
  EXPECT_THROW(zero / zero, EInvalidOp);
  EXPECT_THROW(Ln(zero), EZeroDivide);  // glibc flags this one in the SSE register only
  EXPECT_THROW(Ln(-one), EInvalidOp);
  EXPECT_THROW(huge * huge, EOverflow);
  EXPECT_THROW(Exp(Extended(20000.0L)), EOverflow);
  EXPECT_THROW(huge.ToDouble(), EOverflow);
}

TEST(CheckedArithmetic, UnderflowAndInexactResultsAreNoFaults) {
  const Extended tiny(1e-4000L);
  EXPECT_BITS((tiny * tiny).ToDouble(), 0.0);
  EXPECT_BITS(Extended(1e-320L).ToDouble(), 1e-320);
  EXPECT_BITS((Extended(1.0L) / 3.0L).ToDouble(), 1.0 / 3.0);
  EXPECT_BITS(Exp(Extended(-20000.0L)).ToDouble(), 0.0);
}

TEST(CheckedArithmetic, FlagsLeftByEarlierCodeDoNotFaultLaterOperations) {
  volatile double zero = 0;
  volatile double stale = 1 / zero;  // raises the division-by-zero flag outside any check
  (void)stale;
  EXPECT_BITS((Extended(1.0L) + 2.0).ToDouble(), 3.0);
}

TEST(FloatingPointMode, RestoresExtendedPrecisionAndClearsTheFlags) {
  // Switch the x87 unit to a 53-bit significand, as some libraries do.
  unsigned short control;
  asm volatile("fnstcw %0" : "=m"(control));
  control = static_cast<unsigned short>((control & ~0x300) | 0x200);
  asm volatile("fldcw %0" : : "m"(control));
  std::feraiseexcept(FE_OVERFLOW);

  SetFloatingPointMode();

  EXPECT_FALSE(FaultFlagged());
  volatile long double one = 1.0L;
  volatile long double smallest = 0x1p-63L;
  EXPECT_NE(one + smallest, one) << "the sum was rounded to 53 bits";
}

}  // namespace
