/*
 * Picks out a job's paper options by name alone.
 */
#include "printing/job_option.h"

bool IsPaperOption(const JobOption& option) {
  // Case counts here: "MEDIA" or "pagesize" gives false.
  return option.name == "media" || option.name == "PageSize";
}
