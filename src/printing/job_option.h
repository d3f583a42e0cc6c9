#pragma once

// What one option of a print job is.

#include <string>

/// One option sent with a print job, such as {"media", "A4"}.
struct JobOption {
  std::string name;
  std::string value;
};

/// Whether an option names the paper: media (media=A4) or the PPD's PageSize (PageSize=Legal).
bool IsPaperOption(const JobOption& option);
