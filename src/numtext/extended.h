// The core's extended-precision numbers: Extended, which checks every operation for a fault, and
// UncheckedExtended, which rounds alike and leaves the flags to its caller. They are the one place
// where a value is held to x87's 64-bit significand, which on arm64 takes a rounding of its own.
#pragma once

#include <compare>

#include "numtext/fp_mode.h"

/// An 80-bit extended value whose every operation raises the program's fault as soon as the
/// operation flags one, so that nothing computed after a fault is ever stored. Values and
/// results are held to x87's 64-bit significand, constants such as 0.01L too.
class Extended {
 public:
  Extended(long double value = 0.0L)  // NOLINT: converts like a number
      : value_(detail::X87Rounded(value)) {}

  constexpr long double Value() const { return value_; }

  /// The value rounded to double, as it is stored; a magnitude beyond the double range overflows.
  double ToDouble() const;

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);
  friend Extended operator-(Extended a) { return Extended(-a.value_); }  // exact

  friend bool operator==(Extended a, Extended b) { return a.value_ == b.value_; }
  friend auto operator<=>(Extended a, Extended b) { return a.value_ <=> b.value_; }

 private:
  long double value_;
};

/// The natural logarithm; zero flags a division by zero and a negative argument an invalid one.
Extended Ln(Extended x);

/// e to the power x.
Extended Exp(Extended x);

/// An extended value that rounds exactly as Extended does but tests no flag: for arithmetic whose
/// flags its caller tests once at the end (the reading of a number text, the interest search's
/// blocks of trials, replayed with Extended when flagged) or that cannot fault.
class UncheckedExtended {
 public:
  UncheckedExtended(long double value = 0.0L)  // NOLINT: converts like a number
      : value_(detail::X87Rounded(value)) {}

  long double Value() const { return value_; }

  friend UncheckedExtended operator+(UncheckedExtended a, UncheckedExtended b) {
    return a.value_ + b.value_;
  }
  friend UncheckedExtended operator-(UncheckedExtended a, UncheckedExtended b) {
    return a.value_ - b.value_;
  }
  friend UncheckedExtended operator*(UncheckedExtended a, UncheckedExtended b) {
    return a.value_ * b.value_;
  }
  friend UncheckedExtended operator/(UncheckedExtended a, UncheckedExtended b) {
    return a.value_ / b.value_;
  }
  friend UncheckedExtended operator-(UncheckedExtended a) { return -a.value_; }

  // Written out, not synthesized from <=>, so that a test compiles to one compare of the numbers.
  friend bool operator==(UncheckedExtended a, UncheckedExtended b) { return a.value_ == b.value_; }
  friend bool operator<(UncheckedExtended a, UncheckedExtended b) { return a.value_ < b.value_; }
  friend bool operator>(UncheckedExtended a, UncheckedExtended b) { return a.value_ > b.value_; }
  friend bool operator<=(UncheckedExtended a, UncheckedExtended b) { return a.value_ <= b.value_; }
  friend bool operator>=(UncheckedExtended a, UncheckedExtended b) { return a.value_ >= b.value_; }

 private:
  long double value_;
};
