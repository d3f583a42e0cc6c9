// Feeds arbitrary texts to ParseReal and arbitrary doubles to FormatFixed. Besides crashes and
// sanitizer reports it checks that every complete fixed-form text reads back as the number shown.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "numtext/faults.h"
#include "numtext/number_text.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    __builtin_fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

void FuzzParse(std::string_view text) {
  try {
    const ParsedReal parsed = ParseRealAt(text);
    Check(parsed.errorPosition >= 0 && parsed.errorPosition <= static_cast<int>(text.size()) + 1,
          "error position within the text");
    Check(parsed.value == parsed.value, "never a NaN");
  } catch (const EOverflow&) {
  }
}

void FuzzFormat(double value, int width, int decimals) {
  const std::string text = FormatFixed(value, width, decimals);
  Check(!text.empty() && text.size() <= 255, "1 to 255 characters");
  if (text.find_first_of("EIN") != std::string::npos) return;  // exponent form and specials
  Check(text.size() >= static_cast<std::size_t>(std::clamp(width, 0, 255)), "padded to the width");
  // The text shows the value rounded to its decimals; reading it gives the same text again.
  const double shown = ParseReal(text);
  const int clampedDecimals = std::min(std::max(decimals, 0), 216);
  Check(FormatFixed(shown, width, decimals) == text || clampedDecimals > 17,
        "the number shown formats to the same text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzParse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size >= sizeof(double) + 2) {
    double value;
    std::memcpy(&value, data, sizeof value);
    const int width = static_cast<std::int8_t>(data[sizeof value]);
    const int decimals = data[sizeof value + 1] % 24;
    FuzzFormat(value, width, decimals);
  }
  return 0;
}
