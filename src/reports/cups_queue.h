#pragma once

#include <chrono>
#include <string>
#include <vector>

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
  /// The queue found: the default queue's name when none was asked for.
  std::string queue;
  /// What CUPS said, when it said something.
  std::string error;
};

/// One option sent with a print job, such as {"media", "A4"}.
struct JobOption {
  std::string name;
  std::string value;
};

using CupsDeadline = std::chrono::steady_clock::time_point;

/// Looks the queue up on the scheduler; an empty name asks for the default queue (as lp does:
/// LPDEST, PRINTER, the user's lpoptions, then the scheduler's default). Every wait ends by
/// deadline.
CupsAnswer FindCupsQueue(const std::string& queue, CupsDeadline deadline);

/// Sends the PDF file at path to the queue as one job with an empty title and the options.
/// kDone means that the scheduler accepted the whole document; a job begun and then not
/// accepted is cancelled. Every wait ends by deadline.
CupsAnswer SubmitCupsJob(const std::string& queue, const std::string& path,
                         const std::vector<JobOption>& options, CupsDeadline deadline);
