#pragma once

#include "numtext/faults.h"

/// A fault of the program's printer: no default printer, an invalid one, or a job in progress.
class EPrinter : public Exception {
 public:
  using Exception::Exception;
};

/// How a fault begins that refuses a report before anything is sent: paper without room for it,
/// or a report that would take more pages than any sensible print.
inline constexpr char kReportCannotBePrinted[] = "The report cannot be printed: ";
