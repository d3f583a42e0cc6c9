#pragma once

// What one exchange with the CUPS scheduler came to, as plain values: the outcome, the printer
// found with its paper and the options its job carries, and how far work that was given up had
// come. Turned into the user's words in one place (printer_words.h).

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "printing/job_option.h"
#include "printing/lp_options.h"

/// A paper of a printer and the area of it that the printer can print on, in hundredths of a
/// millimetre, as IPP gives them.
struct CupsPaper {
  /// The name to ask for it by in a job's media option; empty when a paper option that the user
  /// saved for the printer names it, or when the job is to name no paper (a class).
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
    kServerNotFound,    // no address is known for the print server's name (see server)
    kLookupTimedOut,    // the print server's name was still being looked up at the deadline
    kSettingsTimedOut,  // the lpoptions files were still being read at the deadline
    kNeedsPassword,     // the scheduler asks for a user name and password
    kForbidden,         // the scheduler does not let this user do it (HTTP 403)
    kUnmade,            // the request could not be made (no memory for it)
    kRedirected,        // the server sent the request elsewhere (HTTP 3xx; see error: where to)
    kNeedsEncryption,   // the server asks for an encrypted connection (HTTP 426), and none that
                        // it answered could be made
    kTooDeep,           // the answer nests collections deeper than any printer's, and was not read
    kConnectionClosed,  // the scheduler closed the connection before a byte of its answer came
  };
  /// An answer with only its outcome (and, for the outcomes about it, the print server's name).
  static CupsAnswer Of(Outcome outcome, std::string server = {}) {
    CupsAnswer answer;
    answer.outcome = outcome;
    answer.server = std::move(server);
    return answer;
  }

  Outcome outcome = kDone;
  /// The destination found, "QUEUE" or "QUEUE/INSTANCE": the user's default when none was
  /// asked for. On a failure, the destination asked about, when it was known.
  std::string queue;
  /// What the scheduler said of a refusal (its status-message, which may be missing); for an
  /// unreadable answer, the HTTP error, if any; for a redirection, the address it names, if any.
  std::string error;
  /// The IPP status of a refusal (ipp_status_t), told in words when error says nothing more.
  int status = 0;
  /// The print server's name, for the outcomes about it.
  std::string server;
  /// Where the destination asked about was chosen, for kNotFound: a name that LPDEST, PRINTER
  /// or an lpoptions file gives, and that no queue has, is told apart from having no default.
  LpOptions::ChoiceSource chosenBy = LpOptions::ChoiceSource::kNone;
  std::string choiceFile;
  /// The lookup was for the destination found at an earlier press (which may have gone since),
  /// not for the user's default.
  bool keptQueue = false;
  /// The options the user saved for the destination found (lpoptions -p QUEUE -o ...).
  std::vector<JobOption> savedOptions;
  /// The options the destination's jobs carry, merged once as lp merges them: the saved options,
  /// the program's own, and the paper the report is laid out for.
  std::vector<JobOption> jobOptions;
  /// The paper the destination prints on: the one the user saved for it when the printer has
  /// it, else the printer's default (for a class, its first member's that gives one). None when
  /// no paper is named at all (a raw queue, which hands the document on as it is, or a class
  /// whose members say nothing) and the user saved none, and the caller gave no paper to fall
  /// back on. Its media is empty when the job is to name no paper (a class).
  std::optional<CupsPaper> paper;
  /// The destination is a class: a job names no paper that the user did not save for it, so
  /// that the member that prints it takes its own, as with lp.
  bool isClass = false;
  /// A job that was not accepted could not be cancelled: the scheduler may still print it.
  bool mayStillPrint = false;
};

using CupsDeadline = std::chrono::steady_clock::time_point;

/// How far the work of one request to CUPS has come, written by that work and read by the
/// window when it stops waiting at the deadline: reading the lpoptions files, looking up the
/// print server's name and connecting can hang where no deadline of libcups reaches (a network
/// home, a name server that never answers, a silent TLS peer), and the reason given then says
/// which of them it was.
struct CupsProgress {
  enum Stage { kReadingSettings, kLookingUp, kConnecting, kTalking };
  std::atomic<Stage> stage = kReadingSettings;
  /// The print server's name; written once, before stage first passes kReadingSettings.
  std::string server;

  /// The answer for work that had come this far when the window stopped waiting for it.
  CupsAnswer Abandoned() const;
};
