#pragma once

// A home and CUPS settings folder of the test's own, so that nothing of the machine's lpoptions,
// client.conf or environment chooses a printer behind the test's back.

#include <stdlib.h>

#include <filesystem>
#include <string>

/// Points HOME and CUPS_SERVERROOT at a new temporary folder and unsets LPDEST and PRINTER;
/// removes the folder again when it goes.
class PrivateCupsHome {
 public:
  explicit PrivateCupsHome(const char* name) {
    // Appended piece by piece: GCC 12 warns falsely (-Warray-bounds) of the concatenation.
    std::string pattern = "/tmp/";
    pattern.append(name).append("-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    setenv("HOME", folder_.c_str(), 1);
    setenv("CUPS_SERVERROOT", folder_.c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
  }
  ~PrivateCupsHome() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  PrivateCupsHome(const PrivateCupsHome&) = delete;
  PrivateCupsHome& operator=(const PrivateCupsHome&) = delete;

  /// The folder; empty when it could not be made.
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};
