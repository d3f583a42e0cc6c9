#pragma once

// Every sentence a user reads about printing, and the fault that carries it: the fixed ones
// below, and one table (printer_faults.cpp) that turns each outcome of the exchange with CUPS
// into words. Nothing else in the program writes a sentence about printing.

#include <string>

#include "numtext/faults.h"
#include "printing/cups_answer.h"

/// A fault of the program's printing: no printer, a printer that will not take the report, a
/// report that does not fit the paper, a job in progress.
class EPrinter : public Exception {
 public:
  using Exception::Exception;
};

/// A press while a job is under way.
inline constexpr char kPrintingInProgress[] = "Printing in progress";
/// Drawing while no job is open.
inline constexpr char kNotPrinting[] = "Printer is not currently printing";
/// How a fault begins that refuses a report before anything is sent: paper without room for it,
/// or a report that would take more pages than any sensible print.
inline constexpr char kReportCannotBePrinted[] = "The report cannot be printed: ";

/// The printer's paper has margins that leave nothing to print on.
EPrinter NoPrintableArea();
/// The printable area cannot hold two lines of the report in its font.
EPrinter NoRoomForLines();
/// The report would take pages of the printer's paper, more than most.
EPrinter TooManyPages(int pages, int most);
/// Qt could not begin the PDF of the report.
EPrinter PdfNotBegun();
/// Qt could not finish the PDF of the report.
EPrinter PdfUnfinished();
/// The printing library (libcups) could not be loaded, for the reason why.
EPrinter CupsLibraryMissing(const std::string& why);
/// A thread the print needs could not be started, for the reason why (the process's limits).
EPrinter ThreadNotStarted(const std::string& why);

/// The steps of a press's exchange with CUPS.
enum class CupsStep { kFinding, kHandingOver };

/// The fault that tells the user what became of a step of a press's exchange with CUPS, from its
/// answer that did not end in kDone.
EPrinter PrinterFault(const CupsAnswer& answer, CupsStep step);
