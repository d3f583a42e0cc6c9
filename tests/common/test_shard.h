#pragma once

// A long QtTest run split into shards that ctest runs side by side, by GoogleTest's convention:
// with GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX set, each shard runs every n-th test function
// and data row, counted in the order QtTest runs them, and skips the others. Without them, every
// test runs.

#include <QtGlobal>

/// Whether the test about to run (the next one, counted from the first) is this shard's.
inline bool NextTestInShard() {
  static const int total = qEnvironmentVariableIntValue("GTEST_TOTAL_SHARDS");
  static const int index = qEnvironmentVariableIntValue("GTEST_SHARD_INDEX");
  static int next = 0;
  return total <= 1 || next++ % total == index;
}
