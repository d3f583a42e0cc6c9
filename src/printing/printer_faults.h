#pragma once

#include "numtext/faults.h"

/// A fault of the program's printer: no default printer, an invalid one, or a job in progress.
class EPrinter : public Exception {
 public:
  using Exception::Exception;
};
