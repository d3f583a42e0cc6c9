// The checked operations of Extended, the floating-point mode, and the rounding to x87's
// significand that both extended types share.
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

// Switches the x87 unit to a 53-bit significand, as some libraries do; arm64 has no such mode.
void NarrowTheX87Precision() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned short control;
  asm volatile("fnstcw %0" : "=m"(control));
  control = static_cast<unsigned short>((control & ~0x300) | 0x200);
  asm volatile("fldcw %0" : : "m"(control));
#endif
}

TEST(FloatingPointMode, RestoresExtendedPrecisionAndClearsTheFlags) {
  NarrowTheX87Precision();
  std::feraiseexcept(FE_OVERFLOW);

  SetFloatingPointMode();

  EXPECT_FALSE(FaultFlagged());
  volatile long double one = 1.0L;
  volatile long double smallest = 0x1p-63L;
  EXPECT_NE(one + smallest, one) << "the sum was rounded to 53 bits";
}

}  // namespace

namespace {

// Both extended types hold every value to x87's 64-bit significand, on arm64 too, where long
// double is wider: rounding to nearest with ties to even, with x87's smallest subnormal step. On
// x86-64 the inputs below are already rounded by the compiler, and the table checks the
// hardware's own rounding.
TEST(X87Significand, ResultsRoundToSixtyFourBitsTiesToEven) {
  struct Case {
    const char* what;
    long double value, expected;
  } cases[] = {
      {"a tie rounds to the even 1", 1.0L + 0x1p-64L, 1.0L},
      {"a tie rounds to the even neighbour above", 1.0L + 0x3p-64L, 1.0L + 0x1p-62L},
      {"just past the tie rounds up", 0x1.0000000000000001000000001p0L, 1.0L + 0x1p-63L},
      {"a carry into the next power of two", 2.0L - 0x1p-65L, 2.0L},
      {"a negative value", -0x1.0000000000000001000000001p0L, -(1.0L + 0x1p-63L)},
      {"below the subnormal step's half", 0x1p-16445L * 0.25L, 0.0L},
      {"a subnormal", 0x3p-16446L, 0x1p-16444L},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Extended(c.value).Value(), c.expected) << c.what;
    EXPECT_EQ(UncheckedExtended(c.value).Value(), c.expected) << c.what;
  }
}

TEST(X87Significand, OneAndATinyRateIsOneAsOnX87) {
  // 1e-20 is below half of x87's step at 1, so (1 + rate) is exactly 1 and its logarithm 0.
  EXPECT_EQ(Extended(1.0L) + Extended(1e-20L), Extended(1.0L));
  EXPECT_THROW(Extended(1.0L) / Ln(Extended(1.0L) + Extended(1e-20L)), EZeroDivide);
}

}  // namespace
