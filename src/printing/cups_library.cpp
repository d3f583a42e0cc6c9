#include "printing/cups_library.h"

#include <dlfcn.h>

#include <string>

#include "printing/printer_faults.h"

namespace {

// The library of libcups 2, which Debian 12 and 13 ship as libcups2.
constexpr char kLibrary[] = "libcups.so.2";

struct Loaded {
  CupsLibrary functions;
  /// Why the library is not usable; empty when it is.
  std::string fault;
};

Loaded Load() {
  Loaded loaded;
  // Kept for the life of the process: a job's threads may still be in it when the program ends.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    loaded.fault = why ? why : kLibrary;
    return loaded;
  }
#define LOANCALC_CUPS_LOOK_UP(name)                                                   \
  loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (!loaded.functions.name) {                                                       \
    loaded.fault = std::string(kLibrary) + " has no function " #name;                 \
    return loaded;                                                                    \
  }
  LOANCALC_CUPS_FUNCTIONS(LOANCALC_CUPS_LOOK_UP)
#undef LOANCALC_CUPS_LOOK_UP
  return loaded;
}

}  // namespace

const CupsLibrary& Cups() {
  static const Loaded loaded = Load();
  if (!loaded.fault.empty()) throw CupsLibraryMissing(loaded.fault);
  return loaded.functions;
}
