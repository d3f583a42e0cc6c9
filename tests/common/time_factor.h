#pragma once

// How many times a test's bounds on time are stretched in this build: 1 in the release build,
// more in the sanitized build and under emulation (tests/CMakeLists.txt says why).

#ifndef LOANCALC_TEST_TIME_FACTOR
#define LOANCALC_TEST_TIME_FACTOR 1
#endif

inline constexpr double kTestTimeFactor = LOANCALC_TEST_TIME_FACTOR;
