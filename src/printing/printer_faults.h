#pragma once

#include <string>

#include "numtext/faults.h"

/// A fault of the program's printer: no default printer, an invalid one, or a job in progress.
class EPrinter : public Exception {
 public:
  using Exception::Exception;
};

/// A failed error check of the printer text channel.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code) : Exception("I/O error " + std::to_string(code)), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};
