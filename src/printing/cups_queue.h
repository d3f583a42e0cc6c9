#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/cups_answer.h"

/// Time given, past the deadline, to cancelling a job that the scheduler took and did not accept.
constexpr std::chrono::seconds kCupsCancelTime{2};

/// Looks the destination ("QUEUE" or "QUEUE/INSTANCE") up on the scheduler, with the options the
/// user saved for it and its paper; an empty name asks for the user's default destination, as
/// lp finds it: LPDEST, PRINTER, the user's lpoptions, the system's, then the scheduler's
/// default. Every wait ends at the deadline, also while the scheduler keeps sending bytes.
/// progress, when given, is told how far the work has come.
CupsAnswer FindCupsQueue(const std::string& queue, CupsDeadline deadline,
                         CupsProgress* progress = nullptr);

/// Sends the PDF document to the destination's queue as one job with an empty title and the
/// options. kDone means that the scheduler accepted the whole document. A job that the
/// scheduler took and then did not accept is cancelled, within a moment past the deadline; when
/// that fails too, mayStillPrint is set. Every other wait ends at the deadline.
CupsAnswer SubmitCupsJob(const std::string& queue, std::string_view document,
                         const std::vector<JobOption>& options, CupsDeadline deadline,
                         CupsProgress* progress = nullptr);
