/*
 * Pins the text FormatFixed gives for a double, a width and a number of decimals. One
 * parameterised test compares whole texts from a table, covering padding, ties, signs, exponent
 * form, NaN and the infinities. Two plain tests then push width and decimals to their limits and
 * check the long results by size and position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/exact_double.h"
#include "common/table_case.h"
#include "numtext/number_text.h"

namespace {

using table_case::PrintTo;

struct FormatCase {
  const char* name;
  double value;
  // A minimum, filled with blanks on the left: 12.5 at width 4 still gives all five characters of
  // "12.50". In exponent form it also sets how many mantissa digits appear, so 2e36 gets two at
  // width 10 and four at width 12.
  int width;
  // Has no effect in exponent form.
  int decimals;
  const char* text;
};

class FormatFixedTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatFixedTest, GivesTheExactText) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.text);
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Ties go away from zero, and are judged on rounded decimal digits rather than on the exact binary
// value. The double for 0.995 lies about 4e-18 below the tie and still gives 1.00, while the one
// for 1.005 lies about 1e-16 below and stays at 1.00.
const FormatCase kCases[] = {
    {"TwoDecimals", 1234.5, 10, 2, "   1234.50"},
    {"NoDecimalsRoundsUp", 1234.5, 10, 0, "      1235"},
    {"NegativeRoundsAwayFromZero", -1234.567, 10, 2, "  -1234.57"},
    {"WholeTerm", 360, 10, 0, "       360"},
    {"WidthExceededNothingCut", 8.5, 4, 2, "8.50"},
    {"InterestWiderThanItsWidth", 12.5, 4, 2, "12.50"},
    {"ReportValueWiderThanItsWidth", 123456.789, 8, 2, "123456.79"},
    {"OneDecimal", 7.25, 5, 1, "  7.3"},
    {"NegativeWhole", -5, 6, 2, " -5.00"},
    {"TieUp", 0.125, 4, 2, "0.13"},
    {"TieUpNoDecimals", 2.5, 10, 0, "         3"},
    {"NegativeTieAwayFromZero", -0.5, 10, 0, "        -1"},
    {"SeventeenDecimalRoundingDecidesNearTie", 0.995, 4, 2, "1.00"},
    {"PointZeroFifteen", 0.015, 10, 2, "      0.02"},
    {"BelowTieStaysDown", 1.005, 4, 2, "1.00"},
    {"TwoSixSevenFive", 2.675, 4, 2, "2.67"},
    {"CarryIntoNewDigit", 9.999, 10, 2, "     10.00"},
    {"CarryToHundred", 99.5, 4, 0, " 100"},
    {"Zero", 0.0, 10, 2, "      0.00"},
    {"NegativeZero", -0.0, 10, 2, "     -0.00"},
    {"NegativeShowingZero", -0.001, 10, 2, "     -0.00"},
    {"NegativeZeroNoDecimals", -0.0, 10, 0, "        -0"},
    {"TwentyDigits", 1e20, 10, 2, "100000000000000000000.00"},
    {"TwoToTheSeventy", 1180591620717411303424.0, 10, 0, "1180591620717411300000"},
    {"TenToTheThirtySix", 1e36, 10, 2, "1000000000000000042000000000000000000.00"},
    {"ExponentForm", 2e36, 10, 2, " 2.0E+0036"},
    {"ExponentFormIgnoresNarrowWidth", 2e36, 4, 2, " 2.0E+0036"},
    {"NegativeExponentForm", -2e36, 10, 2, "-2.0E+0036"},
    {"TwoToTheHundredTwenty", 1329227995784915872903807060280344576.0, 10, 2, " 1.3E+0036"},
    {"ExponentThirtyNine", 1.26e39, 10, 2, " 1.3E+0039"},
    {"ExponentThreeHundred", 1e300, 10, 2, " 1.0E+0300"},
    {"ExponentFormMantissaCarry", 9.96e40, 10, 2, " 1.0E+0041"},
    {"ExponentFormWiderMantissa", 2e36, 12, 2, " 2.000E+0036"},
    {"NanWide", kNan, 10, 2, "       Nan"},
    {"NegativeNanHasNoSign", -kNan, 10, 2, "       Nan"},
    {"InfWide", kInfinity, 10, 2, "      +Inf"},
    {"MinusInfWide", -kInfinity, 10, 2, "      -Inf"},
    {"NanNarrow", kNan, 3, 2, "Nan"},
    {"InfNarrow", kInfinity, 3, 2, "+Inf"},
    {"MinusInfNarrow", -kInfinity, 3, 2, "-Inf"},
    {"MoreThanSeventeenDecimals", 0.1, 10, 20, "0.10000000000000001000"},
    {"LargestDouble", 1.7976931348623157e308, 10, 2, " 1.8E+0308"},
    {"SmallestDenormal", 4.9406564584124654e-324, 10, 2, "      0.00"},
    {"NegativeWidthCountsAsZero", 1.5, -3, 1, "1.5"},
};

INSTANTIATE_TEST_SUITE_P(Table, FormatFixedTest, testing::ValuesIn(kCases), table_case::CaseName());

TEST(FormatFixedLimits, WidthAndDecimalsAreCapped) {
  const std::string wide = FormatFixed(1, 1000, 1000);
  // 216 decimals at most, and the text is padded to no more than 255 characters.
  EXPECT_EQ(wide.size(), 255u);
  // The text ends in "1." and 216 decimals, 218 characters, with only padding before them.
  EXPECT_EQ(wide.substr(wide.size() - 218, 3), "1.0");
  EXPECT_EQ(FormatFixed(-1.7976931348623157e308, 1000, 2).size(), 255u);
  const std::string exponentForm = FormatFixed(-2e36, 1000, 2);
  EXPECT_EQ(exponentForm.size(), 255u);
  // The 26 characters are the sign, 18 digits, the point and the six of "E+0036"; blanks fill the
  // rest.
  EXPECT_EQ(exponentForm.find_first_not_of(' '), 255u - 26);  // an 18-digit mantissa
}

TEST(FormatFixedLimits, LongestFixedTextFitsIn255) {
  // Exponent form starts at 2^120, about 1.33e36, so this is the largest magnitude still written
  // out in full.
  const double justBelowExponentForm = std::nextafter(std::ldexp(1.0, 120), 0.0);
  // Sign, 37 integer digits, point and 216 decimals make exactly 255, with no padding at width 0.
  EXPECT_EQ(FormatFixed(-justBelowExponentForm, 0, 216).size(), 255u);
}

}  // namespace
