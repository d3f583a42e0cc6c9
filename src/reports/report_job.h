#pragma once

// What the two reports share: one job per report, the page rule, a line written in pieces.

#include <QString>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "reports/printer.h"
#include "reports/printer_text_channel.h"

/// Prints a report on a job of its own: opens the job, lets writeLines write the lines, closes
/// the job. writeLines runs twice: first to count the pages on the printer's paper, without
/// drawing, and a report of more pages than any sensible print is refused in an EPrinter before
/// anything is drawn or sent; then to draw. A fault once the job is open closes the job too, so
/// that what was drawn is printed and the printer is free again, and then goes on to the window.
void PrintReportJob(Printer& printer, const std::function<void(PrinterTextChannel&)>& writeLines);

/// Writes the pieces one after the other and ends the line.
void WriteLine(PrinterTextChannel& channel, std::initializer_list<QString> pieces = {});

/// One of the reports' fixed texts.
QString ReportText(std::string_view text);
