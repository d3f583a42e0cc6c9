// Number texts: FormatFixed writes a double as the program shows it, ParseReal reads one, both
// through 19 decimal digits held in x87's extended precision.
#include "numtext/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numtext/extended.h"
#include "numtext/fp_mode.h"
#include "numtext/power_of_ten.h"

namespace {

constexpr int kMaxWidth = 255;
constexpr int kMaxDecimals = 216;
constexpr int kDigitCount = 19;
// Magnitudes from 10^36 on (exactly: from 2^120 on) are written in exponent form.
constexpr int kLargestFixedExponent = 35;

std::string PadLeft(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The magnitude a as 19 decimal digits S with a ~ S[0]S[1].S[2]...S[18] x 10^e.
struct DigitString {
  std::string digits;
  int exponent;
};

DigitString DecimalDigits(UncheckedExtended a) {
  int e = 0;
  if (a >= 10) {
    for (;;) {
      // 19728 / 65536 lies just below log10(2), so 10^k never exceeds a.
      const int k = std::ilogb(a.Value()) * 19728 / 65536;
      if (k == 0) break;
      a = DivideByPowerOfTen(a, k);
      e += k;
    }
  }
  long double scaled = (a * 1e17L).Value();
  PinOrder(scaled);  // rounded to 64 bits first, then to a whole number
  auto whole = static_cast<std::uint64_t>(std::nearbyint(scaled));
  std::string digits(kDigitCount, '0');
  for (int i = kDigitCount - 1; i >= 0; --i, whole /= 10)
    digits[i] = static_cast<char>('0' + whole % 10);
  return {digits, e};
}

// Rounds half up on the digit after position last, carrying to the left; keeps digits[0..last].
void RoundHalfUpAfter(std::string& digits, int last) {
  const bool up = digits[last + 1] >= '5';
  digits.resize(last + 1);
  for (int i = last; up && i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      break;
    }
    digits[i] = '0';
  }
}

std::string FixedForm(bool negative, DigitString s, int decimals) {
  const int last = s.exponent + 1 + decimals;
  if (last >= kDigitCount - 1) {
    s.digits.append(last - (kDigitCount - 1), '0');
  } else {
    RoundHalfUpAfter(s.digits, last);
  }
  const int integerStart = s.digits[0] == '0' ? 1 : 0;
  std::string text = negative ? "-" : "";
  text.append(s.digits, integerStart, s.exponent + 2 - integerStart);
  if (decimals > 0) {
    text += '.';
    text.append(s.digits, s.exponent + 2, decimals);
  }
  return text;
}

std::string ExponentForm(bool negative, const DigitString& s, int width) {
  const int mantissaDigits = std::clamp(width - 8, 2, 18);
  std::string t = s.digits[0] == '0' ? s.digits.substr(1) : s.digits;
  int x = s.digits[0] == '0' ? s.exponent : s.exponent + 1;
  if (mantissaDigits < static_cast<int>(t.size())) {
    RoundHalfUpAfter(t, mantissaDigits - 1);
    if (t[0] == '0') {  // the carry ran out of the first digit: 9.99 became 10.0
      t[0] = '1';
      ++x;
    }
  }
  std::string text = negative ? "-" : " ";
  text += t[0];
  text += '.';
  text.append(t, 1, mantissaDigits - 1);
  text += 'E';
  text += x < 0 ? '-' : '+';
  std::string power = std::to_string(std::abs(x));
  text += std::string(4 - std::min<int>(4, power.size()), '0') + power;
  return PadLeft(text, width);
}

// A number text read from left to right; pos is the index of the next character.
struct NumberReader {
  std::string_view text;
  std::size_t pos = 0;

  bool AtEnd() const { return pos == text.size(); }
  bool NextIsDigit() const { return !AtEnd() && text[pos] >= '0' && text[pos] <= '9'; }
  /// Takes the next character when it is c.
  bool Take(char c) {
    if (AtEnd() || text[pos] != c) return false;
    ++pos;
    return true;
  }
  /// Takes a "+" or "-"; true for "-".
  bool TakeSign() { return !Take('+') && Take('-'); }
  int TakeDigit() { return text[pos++] - '0'; }
  /// The next character's position counted from 1: where a text that stops here broke off.
  int Position() const { return static_cast<int>(pos) + 1; }
};

// Every digit, before and after the point, goes into one whole number; each step rounds to
// 64 bits, so it is exact up to 19 digits.
struct Mantissa {
  UncheckedExtended digits = 0.0L;
  std::int64_t fractionDigits = 0;
};

void ReadDigits(NumberReader& reader, Mantissa& mantissa, bool afterPoint) {
  while (reader.NextIsDigit()) {
    mantissa.digits = mantissa.digits * 10;
    PinOrder(mantissa.digits);
    mantissa.digits = mantissa.digits + reader.TakeDigit();
    PinOrder(mantissa.digits);
    if (afterPoint) ++mantissa.fractionDigits;
  }
}

// Reads an optional exponent ("e" or "E", a sign, digits) into exponent; false when it breaks
// off before its first digit. The exponent saturates instead of wrapping round: past the cap
// every value is an infinity or a zero anyway.
bool ReadExponent(NumberReader& reader, std::int64_t& exponent) {
  constexpr std::int64_t kExponentCap = std::numeric_limits<std::int32_t>::max();
  exponent = 0;
  if (!reader.Take('e') && !reader.Take('E')) return true;
  const bool negative = reader.TakeSign();
  if (!reader.NextIsDigit()) return false;
  while (reader.NextIsDigit())
    exponent = std::min(exponent * 10 + reader.TakeDigit(), kExponentCap);
  if (negative) exponent = -exponent;
  return true;
}

long double ScaledByPowerOfTen(long double digits, std::int64_t power) {
  if (power >= kPowerOfTenLimit) return std::numeric_limits<long double>::infinity();
  if (power <= -kPowerOfTenLimit) return 0;
  if (power >= 0) return MultiplyByPowerOfTen(digits, static_cast<int>(power)).Value();
  return DivideByPowerOfTen(digits, static_cast<int>(-power)).Value();
}

// The one place the parse tests the fault flags: the whole reading, from the first digit to the
// rounding to double, has run since they were cleared.
double StoredAsDouble(long double value) {
  double result = static_cast<double>(value);
  PinOrder(result);
  RaiseFaultFlags();
  return result;
}

}  // namespace

std::string FormatFixed(double value, int width, int decimals) {
  width = std::clamp(width, 0, kMaxWidth);
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  if (std::isnan(value)) return PadLeft("Nan", width);
  if (std::isinf(value)) return PadLeft(value < 0 ? "-Inf" : "+Inf", width);

  const bool negative = std::signbit(value);
  const DigitString s = DecimalDigits(std::fabs(static_cast<long double>(value)));
  if (s.exponent > kLargestFixedExponent) return ExponentForm(negative, s, width);
  return PadLeft(FixedForm(negative, s, decimals), width);
}

ParsedReal ParseRealAt(std::string_view text) {
  ClearFaultFlags();
  NumberReader reader{text};
  while (reader.Take(' ')) {
  }
  const bool negative = reader.TakeSign();
  if (reader.AtEnd()) return {0.0, reader.Position()};  // empty, blanks or a lone sign

  Mantissa mantissa;
  ReadDigits(reader, mantissa, false);
  if (reader.Take('.')) ReadDigits(reader, mantissa, true);
  std::int64_t exponent = 0;
  if (!ReadExponent(reader, exponent) || !reader.AtEnd()) {
    // A text that breaks off gives its mantissa digits as one whole number, with no sign, point
    // or exponent, so "12.5 " gives 125; the position of the unusable character comes with it.
    return {StoredAsDouble(mantissa.digits.Value()), reader.Position()};
  }
  const long double value =
      ScaledByPowerOfTen(mantissa.digits.Value(), exponent - mantissa.fractionDigits);
  return {StoredAsDouble(negative ? -value : value), 0};
}

double ParseReal(std::string_view text) {
  return ParseRealAt(text).value;
}
