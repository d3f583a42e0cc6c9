#pragma once

#include <concepts>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// Rows of a table of cases carry a `name`. gtest names each instantiated test after it and shows
// it for a failing row, instead of the row's bytes.
namespace table_case {

template <typename Case>
concept Named = requires(const Case& row) {
  { row.name } -> std::convertible_to<std::string>;
};

/// Shows a row by its name. A test file brings it in with `using table_case::PrintTo;` in the
/// namespace of its rows, where gtest looks for it.
template <Named Case>
void PrintTo(const Case& row, std::ostream* os) {
  *os << row.name;
}

/// The name of an instantiated test: its row's name (the last argument of
/// INSTANTIATE_TEST_SUITE_P).
struct CaseName {
  template <Named Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace table_case
