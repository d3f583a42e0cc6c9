#pragma once

#include <compare>

#include "numtext/fp_mode.h"

/// An 80-bit extended value whose every operation raises the program's fault as soon as the
/// operation flags one, so that nothing computed after a fault is ever stored.
class Extended {
 public:
  constexpr Extended(long double value = 0.0L) : value_(value) {}  // NOLINT: converts like a number

  constexpr long double Value() const { return value_; }

  /// The value rounded to double, as it is stored; a magnitude beyond the double range overflows.
  double ToDouble() const;

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);
  friend Extended operator-(Extended a) { return Extended(-a.value_); }

  friend bool operator==(Extended a, Extended b) { return a.value_ == b.value_; }
  friend auto operator<=>(Extended a, Extended b) { return a.value_ <=> b.value_; }

 private:
  long double value_;
};

/// The natural logarithm; zero flags a division by zero and a negative argument an invalid one.
Extended Ln(Extended x);

/// e to the power x.
Extended Exp(Extended x);
