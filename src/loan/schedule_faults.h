#pragma once

// The schedule's refusals.

#include "numtext/faults.h"

/// A schedule the program declines to print because it would never end or would run to more
/// rows than any loan has; nothing has been printed when it is raised.
class EScheduleRefused : public Exception {
 public:
  using Exception::Exception;
};
