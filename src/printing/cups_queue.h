#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/job_option.h"

/// A paper of a printer and the area of it that the printer can print on, in hundredths of a
/// millimetre, as IPP gives them.
struct CupsPaper {
  /// The name to ask for it by in a job's media option; empty when a paper option that the user
  /// saved for the printer names it.
  std::string media;
  int width = 0;
  int length = 0;
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

/// The answer of one request to the CUPS scheduler.
struct CupsAnswer {
  enum Outcome {
    kDone,         // the queue was found, or the job was accepted
    kNotFound,     // no such queue, or no default queue
    kRefused,      // the scheduler answered with an error (see error)
    kUnreachable,  // no scheduler listens where CUPS_SERVER (or the client's default) points
    kTimedOut,     // the scheduler did not answer before the deadline
    kUnreadable,   // the answer was not one of IPP: garbage, cut off, or an HTTP error (see error)
  };
  Outcome outcome = kDone;
  /// The destination found, "QUEUE" or "QUEUE/INSTANCE": the user's default when none was
  /// asked for.
  std::string queue;
  /// What the scheduler said of a refusal; for an unreadable answer, the HTTP error, if any.
  std::string error;
  /// The options the user saved for the destination found (lpoptions -p QUEUE -o ...).
  std::vector<JobOption> savedOptions;
  /// The paper the destination prints on: the one the user saved for it when the printer has
  /// it, else the printer's default. None when the printer names no paper at all (a raw queue,
  /// which hands the document on as it is) and the user saved none for it.
  std::optional<CupsPaper> paper;
  /// A job that was not accepted could not be cancelled: the scheduler may still print it.
  bool mayStillPrint = false;
};

using CupsDeadline = std::chrono::steady_clock::time_point;

/// Looks the destination ("QUEUE" or "QUEUE/INSTANCE") up on the scheduler, with the options the
/// user saved for it and its paper; an empty name asks for the user's default destination, as
/// lp finds it: LPDEST, PRINTER, the user's lpoptions, the system's, then the scheduler's
/// default. Every wait ends at the deadline, also while the scheduler keeps sending bytes.
CupsAnswer FindCupsQueue(const std::string& queue, CupsDeadline deadline);

/// Sends the PDF document to the destination's queue as one job with an empty title and the
/// options. kDone means that the scheduler accepted the whole document. A job that the
/// scheduler took and then did not accept is cancelled, within a moment past the deadline; when
/// that fails too, mayStillPrint is set. Every other wait ends at the deadline.
CupsAnswer SubmitCupsJob(const std::string& queue, std::string_view document,
                         const std::vector<JobOption>& options, CupsDeadline deadline);
