/*
 * Lets GoogleTest compare doubles bit for bit: EXPECT_BITS wraps both sides in ExactDouble, whose
 * operator== decides and whose PrintTo words a failure.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Doubles in tests are compared by their bits; a failure shows both values in full.
struct ExactDouble {
  double value;
  friend bool operator==(ExactDouble a, ExactDouble b) {
    // Unlike == on doubles, this tells 0.0 from -0.0 and makes a NaN equal to one with the same
    // bits.
    return std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value);
  }
};

inline std::string ToString(ExactDouble d) {
  // The longest text, such as -2.2250738585072014e-308 with its bits, takes 45 characters plus the
  // terminator.
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (0x%016llx)", d.value,
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(d.value)));
  return text;
}

inline void PrintTo(ExactDouble d, std::ostream* os) {
  *os << ToString(d);
}

#define EXPECT_BITS(actual, expected) EXPECT_EQ(ExactDouble{actual}, ExactDouble{expected})
