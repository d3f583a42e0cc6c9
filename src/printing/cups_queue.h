#pragma once

// The exchange with the CUPS scheduler that a print makes: the printer found with its paper and
// the options its job carries, the job handed over, and a job cancelled. libcups only, no Qt;
// every wait is bounded by a deadline (cups_budget.h).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/created_jobs.h"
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

/// Sends the PDF document to the destination's queue as one job with an empty title and the
/// options. kDone means that the scheduler accepted the whole document. A job that the
/// scheduler took and then did not accept is cancelled, within a moment past the deadline; when
/// the scheduler does not answer that, the ticket's ledger goes on cancelling it beside the
/// window and mayStillPrint is set. Every other wait ends at the deadline. ticket, when given,
/// follows the job from its creation until it is handed over or cancelled.
CupsAnswer SubmitCupsJob(const std::string& queue, std::string_view document,
                         const std::vector<JobOption>& options, CupsDeadline deadline,
                         CupsProgress* progress = nullptr, CreatedJobs::Ticket* ticket = nullptr);
