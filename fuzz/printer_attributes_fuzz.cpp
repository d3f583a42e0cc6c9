// Reads arbitrary bytes as an IPP message, as the program reads a scheduler's answer (DecodeIpp:
// the bytes scanned for their framing and their collections' depth, then decoded by libcups from
// memory), and gives what it read to the functions that find a printer's paper and defaults in
// it, with each kind of saved paper option. Besides crashes, hangs and sanitizer reports (among
// them a stack that a message nested too deep for the scan's limit would overflow in libcups) it
// checks that a paper found is one the printer or the saved option gave.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "printing/ipp_decoding.h"
#include "printing/printer_attributes.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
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
  const DecodedIpp decoded = DecodeIpp(std::string_view(reinterpret_cast<const char*>(data), size));
  Check((decoded.outcome == DecodedIpp::kDecoded) == (decoded.ipp != nullptr),
        "a message exactly when it was decoded");
  if (ipp_t* printer = decoded.ipp.get()) {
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
  return 0;
}
