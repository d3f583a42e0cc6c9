#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

/// One option sent with a print job, such as {"media", "A4"}.
struct JobOption {
  std::string name;
  std::string value;
};

/// The answer of one request to the CUPS scheduler.
struct CupsAnswer {
  enum Outcome {
    kDone,         // the queue was found, or the job was accepted
    kNotFound,     // no such queue, or no default queue
    kRefused,      // the scheduler answered with an error (see error)
    kUnreachable,  // no scheduler listens where CUPS_SERVER (or the client's default) points
    kTimedOut,     // the scheduler did not answer before the deadline
  };
  Outcome outcome = kDone;
  /// The destination found, "QUEUE" or "QUEUE/INSTANCE": the user's default when none was
  /// asked for.
  std::string queue;
  /// What CUPS said, when it said something.
  std::string error;
  /// The options the user saved for the destination found (lpoptions -p QUEUE -o ...).
  std::vector<JobOption> savedOptions;
};

using CupsDeadline = std::chrono::steady_clock::time_point;

/// Looks the destination ("QUEUE" or "QUEUE/INSTANCE") up on the scheduler, with the options the
/// user saved for it; an empty name asks for the user's default destination, as lp finds it:
/// LPDEST, PRINTER, the user's lpoptions, the system's, then the scheduler's default. Every
/// wait ends by deadline.
CupsAnswer FindCupsQueue(const std::string& queue, CupsDeadline deadline);

/// Sends the PDF document to the destination's queue as one job with an empty title and the
/// options. kDone means that the scheduler accepted the whole document; a job begun and then
/// not accepted is cancelled. Every wait ends by deadline.
CupsAnswer SubmitCupsJob(const std::string& queue, std::string_view document,
                         const std::vector<JobOption>& options, CupsDeadline deadline);
