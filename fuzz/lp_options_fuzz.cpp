// Feeds arbitrary bytes to the lpoptions reader as the user's ~/.cups/lpoptions, plain or
// gzip-compressed (the reader decompresses what starts as gzip does, as libcups does), and the
// same bytes as text to the parser alone. Besides crashes, hangs and sanitizer reports it checks
// the bounds: a chosen name of at most 255 bytes, whatever the file holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "printing/lp_options.h"

namespace {

std::string home;
std::string userFile;

// The fuzzer's folder goes when it ends.
void RemoveHome() {
  unlink(userFile.c_str());
  rmdir((home + "/.cups").c_str());
  rmdir(home.c_str());
}

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

void CheckBounds(const LpOptions& options) {
  Check(options.Chosen().size() <= 255, "a chosen name of at most 255 bytes");
  for (const JobOption& option : options.SavedOptions(options.Chosen())) {
    Check(option.name.size() + option.value.size() <= LpOptions::kLineLimit,
          "an option no longer than a line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A home and a system folder of the fuzzer's own, with nothing in the environment choosing.
  char folder[] = "/tmp/lp_options_fuzz.XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  home = folder;
  mkdir((home + "/.cups").c_str(), 0700);
  std::atexit(RemoveHome);
  setenv("HOME", home.c_str(), 1);
  setenv("CUPS_SERVERROOT", home.c_str(), 1);
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  userFile = home + "/.cups/lpoptions";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckBounds(LpOptions(std::nullopt, std::nullopt, "", bytes));
  std::ofstream(userFile, std::ios::binary | std::ios::trunc) << bytes;
  CheckBounds(LpOptions::Read());
  return 0;
}
