// Extended's checked operations: each runs between a clear and a test of the fault flags.
#include "numtext/extended.h"

#include <cmath>

namespace {

// Runs one operation between a clear and a test of the fault flags. The operands and the result
// are pinned so that the compiler cannot move the arithmetic out of that window.
template <typename Operation>
long double Checked(long double a, long double b, Operation operation) {
  ClearFaultFlags();
  PinOrder(a);
  PinOrder(b);
  long double result = detail::X87Rounded(operation(a, b));
  PinOrder(result);
  RaiseFaultFlags();
  return result;
}

}  // namespace

double Extended::ToDouble() const {
  long double wide = value_;
  ClearFaultFlags();
  PinOrder(wide);
  double narrow = static_cast<double>(wide);
  PinOrder(narrow);
  RaiseFaultFlags();
  return narrow;
}

Extended operator+(Extended a, Extended b) {
  return Checked(a.value_, b.value_, [](long double x, long double y) { return x + y; });
}
Extended operator-(Extended a, Extended b) {
  return Checked(a.value_, b.value_, [](long double x, long double y) { return x - y; });
}
Extended operator*(Extended a, Extended b) {
  return Checked(a.value_, b.value_, [](long double x, long double y) { return x * y; });
}
Extended operator/(Extended a, Extended b) {
  return Checked(a.value_, b.value_, [](long double x, long double y) { return x / y; });
}

Extended Ln(Extended x) {
  return Checked(x.Value(), 0.0L, [](long double v, long double) { return std::log(v); });
}

Extended Exp(Extended x) {
  return Checked(x.Value(), 0.0L, [](long double v, long double) { return std::exp(v); });
}
