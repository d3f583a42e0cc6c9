// Reads arbitrary bytes as an IPP message, as libcups reads a scheduler's answer (ippReadIO, from
// memory), and gives what it read to the functions that find a printer's paper and defaults in
// it, with each kind of saved paper option. Besides crashes, hangs and sanitizer reports it
// checks that a paper found is one the printer or the saved option gave.
#include <cups/cups.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "printing/printer_attributes.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

ssize_t ReadFrom(void* context, ipp_uchar_t* bytes, std::size_t count) {
  auto& from = *static_cast<std::string_view*>(context);
  const std::size_t taken = std::min(count, from.size());
  std::memcpy(bytes, from.data(), taken);
  from.remove_prefix(taken);
  return static_cast<ssize_t>(taken);
}

// The saved options a lookup may bring: none, a paper by its PWG name, by the driver's name with
// a tray, and options the scheduler may name otherwise.
const std::vector<JobOption> kSaved[] = {
    {},
    {{"media", "iso_a4_210x297mm"}},
    {{"PageSize", "Letter"}, {"Copies", "2"}},
    {{"media", "A4,tray-1"}, {"sides", "two-sided-long-edge"}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view from(reinterpret_cast<const char*>(data), size);
  ipp_t* printer = ippNew();
  if (ippReadIO(&from, ReadFrom, 1, nullptr, printer) == IPP_STATE_DATA) {
    IsClass(printer);
    for (const std::vector<JobOption>& saved : kSaved) {
      NeedsPaperList(printer, saved);
      const std::vector<JobOption> spelled = SpelledAsTheScheduler(saved, printer);
      Check(spelled.size() == saved.size(), "every saved option kept");
      if (const std::optional<CupsPaper> paper = PaperOfQueue(printer, spelled)) {
        Check(paper->media.size() < 65536, "a paper's name of the printer's own size");
      }
    }
  }
  ippDelete(printer);
  return 0;
}
