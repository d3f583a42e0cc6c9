#pragma once

#include <cmath>

#include "numtext/extended.h"

// The annuity formulas are written once over an arithmetic policy: checked arithmetic raises a
// fault at the operation that flags it; plain arithmetic runs at full speed in the interest
// search, which tests the flags once per trial and replays a flagged trial checked. Both round
// the same way, so they compute the very same bits.

struct CheckedArithmetic {
  using Number = Extended;
  static Number Ln(Number x) { return ::Ln(x); }
  static Number Exp(Number x) { return ::Exp(x); }
  static double ToDouble(Number x) { return x.ToDouble(); }
};

struct PlainArithmetic {
  using Number = UncheckedExtended;
  static Number Ln(Number x) { return std::log(x.Value()); }
  static Number Exp(Number x) { return std::exp(x.Value()); }
  static double ToDouble(Number x) { return static_cast<double>(x.Value()); }
};

/// 1 - (1 + rate)^(-count), with the product and the power in extended precision.
template <typename Arithmetic>
double DiscountComplementIn(double rate, double count) {
  using Number = typename Arithmetic::Number;
  const Number l = Arithmetic::Ln(Number(1.0L) + Number(rate));
  const Number e = Arithmetic::Exp(-Number(count) * l);
  return Arithmetic::ToDouble(Number(1.0L) - e);
}

/// The payment that rate gives: the annuity on amortized plus the balloon's interest.
template <typename Arithmetic>
double TrialPaymentIn(double rate, double count, double amortized, double balloon) {
  using Number = typename Arithmetic::Number;
  const double d = DiscountComplementIn<Arithmetic>(rate, count);
  return Arithmetic::ToDouble(Number(rate) / Number(d) * Number(amortized) +
                              Number(balloon) * Number(rate));
}
