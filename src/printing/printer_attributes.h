#pragma once

// What a printer's attributes, as the scheduler answers them (IPP Get-Printer-Attributes), say
// of its paper and its defaults. Everything here reads an answer from outside: any message must
// give a value or none, never a fault (fuzz/printer_attributes_fuzz.cpp feeds it arbitrary ones).

#include <cups/ipp.h>

#include <optional>
#include <vector>

#include "printing/cups_answer.h"
#include "printing/job_option.h"

/// The paper of a queue: the one the user saved for it (saved) when the printer has it, else the
/// printer's default; none when the printer names no paper and the user saved none it knows.
std::optional<CupsPaper> PaperOfQueue(ipp_t* printer, const std::vector<JobOption>& saved);

/// Whether PaperOfQueue needs the printer's list of papers (media-col-database), which may hold
/// thousands: to match a paper the user saved, or a default paper named by keyword alone.
bool NeedsPaperList(ipp_t* printer, const std::vector<JobOption>& saved);

/// The saved options, each named as the scheduler names the default of that option when it has
/// one ("copies" for a saved "Copies", from copies-default).
std::vector<JobOption> SpelledAsTheScheduler(std::vector<JobOption> saved, ipp_t* queue);

/// Whether the attribute is the printer's list of papers (media-col-database), or one part of it
/// when the list was read as one attribute for each paper (split_value_set.h).
bool IsPaperList(ipp_attribute_t* attribute);

/// Whether the printer's attributes are those of a class.
bool IsClass(ipp_t* queue);
