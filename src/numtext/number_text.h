#pragma once

// The two conversions between numbers and text that every shown, typed and printed number uses.

#include <string>
#include <string_view>

/// value as fixed-point text with the given decimals, right-aligned by blanks in front to at
/// least width characters and never cut; "Nan", "+Inf" and "-Inf" for the special values, and a
/// ten-character exponent form such as " 2.0E+0036" from 2^120 up. Ignores the locale.
std::string FormatFixed(double value, int width, int decimals);

/// What ParseRealAt found in a text: the number, and the position (counted from 1) of the first
/// character that could not be used, 0 for a valid text.
struct ParsedReal {
  double value;
  int errorPosition;
};

/// The number that text spells, with the position of the first character that breaks it off.
/// Throws EOverflow for a number beyond the double range.
ParsedReal ParseRealAt(std::string_view text);

/// The number that text spells: blanks in front, an optional sign, digits with an optional "."
/// and an optional exponent. A text that is no number gives the digits read before the first
/// unusable character, taken as one whole number, or 0. Throws EOverflow beyond the double range.
double ParseReal(std::string_view text);
