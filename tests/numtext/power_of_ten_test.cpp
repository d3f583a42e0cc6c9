// The powers of ten that the number text scales by: each factor and each step to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "numtext/power_of_ten.h"

namespace {

// A value as a 64-bit significand (with its leading bit) times two to a power: an x87 extended
// value exactly; on arm64, whose long double has 113 bits, the value rounded to 64 bits, which
// must give the same factors.
struct ExtendedBits {
  std::uint64_t significand;
  int power;
  friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

ExtendedBits BitsOf(long double x) {
  int exponent = 0;
  const long double fraction = std::frexp(x, &exponent);  // in [0.5, 1)
  long double scaled = std::nearbyint(std::ldexp(fraction, 64));
  if (scaled == 0x1p64L) {  // rounded up to the next power of two
    scaled = 0x1p63L;
    ++exponent;
  }
  return {static_cast<std::uint64_t>(scaled), exponent - 64};
}

struct Factor {
  int k;
  std::uint64_t significand;
  int power;
};

// 10^k rounded to nearest to a 64-bit significand, worked out in exact rational arithmetic.
const Factor kFactors[] = {{0, 0x8000000000000000u, -63},      {1, 0xa000000000000000u, -60},
                           {2, 0xc800000000000000u, -57},      {3, 0xfa00000000000000u, -54},
                           {4, 0x9c40000000000000u, -50},      {5, 0xc350000000000000u, -47},
                           {6, 0xf424000000000000u, -44},      {7, 0x9896800000000000u, -40},
                           {8, 0xbebc200000000000u, -37},      {9, 0xee6b280000000000u, -34},
                           {10, 0x9502f90000000000u, -30},     {11, 0xba43b74000000000u, -27},
                           {12, 0xe8d4a51000000000u, -24},     {13, 0x9184e72a00000000u, -20},
                           {14, 0xb5e620f480000000u, -17},     {15, 0xe35fa931a0000000u, -14},
                           {16, 0x8e1bc9bf04000000u, -10},     {17, 0xb1a2bc2ec5000000u, -7},
                           {18, 0xde0b6b3a76400000u, -4},      {19, 0x8ac7230489e80000u, 0},
                           {20, 0xad78ebc5ac620000u, 3},       {21, 0xd8d726b7177a8000u, 6},
                           {22, 0x878678326eac9000u, 10},      {23, 0xa968163f0a57b400u, 13},
                           {24, 0xd3c21bcecceda100u, 16},      {25, 0x84595161401484a0u, 20},
                           {26, 0xa56fa5b99019a5c8u, 23},      {27, 0xcecb8f27f4200f3au, 26},
                           {28, 0x813f3978f8940984u, 30},      {29, 0xa18f07d736b90be5u, 33},
                           {30, 0xc9f2c9cd04674edfu, 36},      {31, 0xfc6f7c4045812296u, 39},
                           {32, 0x9dc5ada82b70b59eu, 43},      {64, 0xc2781f49ffcfa6d5u, 149},
                           {96, 0xefb3ab16c59b14a3u, 255},     {128, 0x93ba47c980e98ce0u, 362},
                           {160, 0xb616a12b7fe617aau, 468},    {192, 0xe070f78d3927556bu, 574},
                           {224, 0x8a5296ffe33cc930u, 681},    {256, 0xaa7eebfb9df9de8eu, 787},
                           {288, 0xd226fc195c6a2f8cu, 893},    {320, 0x81842f29f2cce376u, 1000},
                           {352, 0x9fa42700db900ad2u, 1106},   {384, 0xc4c5e310aef8aa17u, 1212},
                           {416, 0xf28a9c07e9b09c59u, 1318},   {448, 0x957a4ae1ebf7f3d4u, 1425},
                           {480, 0xb83ed8dc0795a262u, 1531},   {512, 0xe319a0aea60e91c7u, 1637},
                           {1024, 0xc976758681750c17u, 3338},  {1536, 0xb2b8353b3993a7e4u, 5039},
                           {2048, 0x9e8b3b5dc53d5de5u, 6740},  {2560, 0x8ca554c020a1f0a6u, 8441},
                           {3072, 0xf9895d25d88b5a8bu, 10141}, {3584, 0xdd5dc8a2bf27f3f8u, 11842},
                           {4096, 0xc46052028a20979bu, 13543}, {4608, 0xae3511626ed559f0u, 15244}};

TEST(PowerOfTen, EveryFactorIsTheNearest64BitValue) {
  for (const Factor& f : kFactors) {
    const ExtendedBits got = BitsOf(MultiplyByPowerOfTen(1.0L, f.k).Value());
    EXPECT_EQ(got, (ExtendedBits{f.significand, f.power})) << "10^" << f.k;
  }
}

TEST(PowerOfTen, ScalesInThreeRoundedSteps) {
  // 10^544 = 10^0 * 10^32 * 10^512: two roundings, not the nearest value to 10^544.
  const long double stepwise = 1e32L * 1e512L;
  EXPECT_EQ(BitsOf(MultiplyByPowerOfTen(1.0L, 544).Value()), BitsOf(stepwise));
  EXPECT_EQ(BitsOf(DivideByPowerOfTen(3.0L, 36).Value()), BitsOf(3.0L / 1e4L / 1e32L));
}

}  // namespace
