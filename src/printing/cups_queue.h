#pragma once

// The exchange with the CUPS scheduler that a print makes: the printer found with its paper and
// the options its job carries, the job handed over, and a job cancelled. libcups only, no Qt;
// every wait is bounded by a deadline (cups_budget.h).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/cups_answer.h"

/// Looks the destination ("QUEUE" or "QUEUE/INSTANCE") up on the scheduler, with the options the
/// user saved for it and its paper; an empty name asks for the user's default destination, as
/// lp finds it: LPDEST, PRINTER, the user's lpoptions, the system's, then the scheduler's
/// default. A printer that names no paper is given fallback, when there is one. The options a job
/// to it carries are merged here, once: the saved ones, the program's own, and the paper.
/// Every wait ends at the deadline, also while the scheduler keeps sending bytes. progress, when
/// given, is told how far the work has come.
CupsAnswer FindCupsQueue(const std::string& queue, CupsDeadline deadline,
                         CupsProgress* progress = nullptr,
                         const std::optional<CupsPaper>& fallback = std::nullopt);

/// The job of one hand-over as the end of the program sees it: a program that ends while the
/// report is being handed over cancels the job the scheduler created for it, instead of leaving
/// it held in the queue, and no job is created once the program is ending.
class CupsJobTicket {
 public:
  /// Called by the hand-over before it asks for a job: false when the program is ending.
  bool BeginCreating();
  /// Called by the hand-over with the job created (0 for none): false when the program began
  /// ending meanwhile, and the hand-over then stops, leaving the job to the program's end.
  bool Created(const std::string& queue, int job);
  /// Called by the hand-over once the scheduler has accepted the whole document.
  void Accepted();
  /// Called by the program's end: no job is created from now on, and one that was created and
  /// not accepted whole is cancelled. Waits for a job being created, all within bound.
  void CancelAtExit(std::chrono::steady_clock::duration bound);

 private:
  std::mutex mutex_;
  std::condition_variable created_;
  bool ending_ = false;
  bool creating_ = false;
  bool accepted_ = false;
  std::string queue_;
  int job_ = 0;
};

/// Sends the PDF document to the destination's queue as one job with an empty title and the
/// options. kDone means that the scheduler accepted the whole document. A job that the
/// scheduler took and then did not accept is cancelled, within a moment past the deadline; when
/// that fails too, mayStillPrint is set. Every other wait ends at the deadline. ticket, when
/// given, follows the job for the program's end.
CupsAnswer SubmitCupsJob(const std::string& queue, std::string_view document,
                         const std::vector<JobOption>& options, CupsDeadline deadline,
                         CupsProgress* progress = nullptr, CupsJobTicket* ticket = nullptr);
