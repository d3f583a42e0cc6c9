// ParseReal and ParseRealAt: the double a text gives, to the bit, and where a text broke off; the
// overflow of a reading beyond the double range; and the reading back of written texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/exact_double.h"
#include "common/table_case.h"
#include "numtext/faults.h"
#include "numtext/number_text.h"

namespace {

using table_case::PrintTo;

struct ParseCase {
  const char* name;
  const char* text;
  // Compared to the bit, so -0.0 and 0 are different results.
  double value;
  // 0 when the whole text is a number, otherwise the position, counted from 1, of the character
  // that stopped the reading. A text that ends too soon gives one past its length: "1e" gives 3.
  int errorPosition;
};

class ParseRealTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseRealTest, GivesTheNumberAndWhereItBrokeOff) {
  const ParseCase& c = GetParam();
  const ParsedReal parsed = ParseRealAt(c.text);
  EXPECT_BITS(parsed.value, c.value) << "text \"" << c.text << '"';
  EXPECT_EQ(parsed.errorPosition, c.errorPosition) << "text \"" << c.text << '"';
  // ParseReal reports no position, so for "12abc" its caller gets 12 with no sign that the text
  // was invalid.
  EXPECT_BITS(ParseReal(c.text), c.value);
}

// The power left after taking off the fraction digits decides the extremes. In "0.000001e5126" it
// is 5126 - 6 = 5120, which gives infinity without a fault, and "0e5120" does so even with a zero
// mantissa.
const ParseCase kValid[] = {
    {"Plain", "1234.50", 1234.5, 0},
    {"BlanksInFront", "   1234.50", 1234.5, 0},
    {"Negative", "  -12.5", -12.5, 0},
    {"PlusSign", "+7", 7, 0},
    {"NoIntegerDigits", ".5", 0.5, 0},
    {"NegativeNoIntegerDigits", "-.5", -0.5, 0},
    {"TrailingPoint", "5.", 5, 0},
    {"LonePoint", ".", 0, 0},
    {"Exponent", "1.5e2", 150, 0},
    {"NegativeExponent", "1.5E-2", 0.015, 0},
    {"ExponentAndDecimals", "12.345e1", 123.45, 0},
    {"ExponentWithoutMantissa", "E5", 0, 0},
    {"NegativeZero", "-0", -0.0, 0},
    {"WrittenBackText", "     88.85", 88.85, 0},
    {"ExponentFormText", " 2.0E+0036", 2e36, 0},
    {"TooSmallGivesZero", "1e-400", 0, 0},
    {"DenormalRange", "4.9406564584124654e-324", 4.9406564584124654e-324, 0},
    {"LargestDouble", "1.7976931348623157e308", 1.7976931348623157e308, 0},
    {"NineteenDigitsExact", "1234567890123456789", 1234567890123456789.0, 0},
    // x87 rounds each step of the digits and of the scaling to 64 bits, which leaves these a unit
    // off the nearest doubles, 0x1.35dd761b0f94fp+69 and 0x1.7a2ecc414a03fp+419 (the digits'
    // steps, not only their sum, rounded); arm64's wider long double must round its steps alike.
    {"DigitsRoundAtEachStep", "714500236357452890072", 0x1.35dd761b0f95p+69, 0},
    {"PowersOfTenRoundAtEachStep", "2e126", 0x1.7a2ecc414a04p+419, 0},
    {"HugePowerIsInfinity", "0e5120", kInfinity, 0},
    {"HugeNegativePowerIsInfinity", "-1e9999999999999999999999", -kInfinity, 0},
    {"TinyPowerIsZero", "1e-5120", 0, 0},
    {"TinyNegativePowerIsNegativeZero", "-5e-99999999999", -0.0, 0},
    {"FractionDigitsCountAgainstTheExponent", "0.000001e5126", kInfinity, 0},
};
INSTANTIATE_TEST_SUITE_P(Valid, ParseRealTest, testing::ValuesIn(kValid), table_case::CaseName());

// The sign, the point and the exponent take effect only once the whole text has been read. A text
// that breaks off gives its bare digits: "-12abc" gives 12 and "2.5e-1x" gives 25. Blanks are
// skipped in front only, so one blank after "1234.50" turns the value into 123450.
const ParseCase kInvalid[] = {
    {"Empty", "", 0, 1},
    {"BlanksOnly", "   ", 0, 4},
    {"Letters", "abc", 0, 1},
    {"LoneMinus", "-", 0, 2},
    {"CurrencySign", "$100", 0, 1},
    {"TabIsNoBlank", "\t5", 0, 1},
    {"LoneExponentLetter", "E", 0, 2},
    {"ExponentLetterAndSign", "e-", 0, 3},
    {"InfinityText", "+Inf", 0, 2},
    {"NanText", "Nan", 0, 1},
    {"DigitsThenLetters", "12abc", 12, 3},
    {"SignIsDropped", "-12abc", 12, 4},
    {"PointIsDropped", "1.5x", 15, 4},
    {"BlankAfterNumber", "12.5 ", 125, 5},
    {"WrittenBackTextWithBlankAfter", "1234.50 ", 123450, 8},
    {"ThousandsSeparator", "1,234.50", 1, 2},
    {"PercentSign", "100%", 100, 4},
    {"SecondPoint", "1.2.3", 12, 4},
    {"ExponentWithoutDigits", "1e", 1, 3},
    {"ExponentIsDropped", "2.5e-1x", 25, 7},
    {"BlanksAroundExponent", "  1e2  ", 1, 6},
    {"ExponentLetterThenLetter", "3ex", 3, 3},
};
INSTANTIATE_TEST_SUITE_P(Invalid, ParseRealTest, testing::ValuesIn(kInvalid),
                         table_case::CaseName());

// 1e309 and 1e4931 fit an extended value but not a double, while 1e5000 is too large for both. The
// last text leaves a power of 5125 - 6 = 5119, one below where infinity is returned instead.
TEST(ParseRealOverflow, BeyondTheDoubleRangeRaisesOverflow) {
  for (const char* text :
       {"1e309", "-1e309", "1.8e308", "1e400", "1e5000", "1e4931", "0.000001e5125"}) {
    try {
      ParseReal(text);
      ADD_FAILURE() << "no fault for " << text;
    } catch (const EOverflow& fault) {
      // The message is checked as well as the type, which EXPECT_THROW alone would not do.
      EXPECT_STREQ(fault.what(), "Floating point overflow");
    }
  }
}

// The 400 digits gathered before the "x" are still turned into a double, so a caller can meet
// EOverflow where it expects a partial value and a position.
TEST(ParseRealOverflow, AnInvalidTextWithTooManyDigitsOverflowsToo) {
  EXPECT_THROW(ParseReal(std::string(400, '9') + "x"), EOverflow);
}

TEST(ParseRealRoundTrip, ReadsEveryWrittenBackTextAsTheNumberShown) {
  struct Shown {
    double value;
    int width;
    int decimals;
    // The number the text shows, not the one that was formatted: 1000.015 is written as 1000.01
    // and must come back as that.
    double number;
  };
  for (const Shown& s : {Shown{88.8487886783417, 10, 2, 88.85}, Shown{1000.015, 10, 2, 1000.01},
                         Shown{30.000073505506354, 10, 0, 30}, Shown{5.999999999999956, 4, 2, 6},
                         Shown{-0.0, 10, 2, -0.0}, Shown{1e300, 10, 2, 1e300}}) {
    // This works because FormatFixed pads on the left, where ParseReal skips blanks. Exponent form
    // is read back too, and "-0.00" keeps its sign.
    EXPECT_BITS(ParseReal(FormatFixed(s.value, s.width, s.decimals)), s.number);
  }
}

}  // namespace
