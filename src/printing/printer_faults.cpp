#include "printing/printer_faults.h"

#include <chrono>
#include <string_view>

#include "printing/cups_budget.h"

namespace {

const std::string kSeconds = std::to_string(std::chrono::seconds(kCupsAnswerTime).count());

// Replaces each "%1" of text by one, each "%2" by two.
std::string Fill(std::string_view text, const std::string& one = {}, const std::string& two = {}) {
  std::string filled;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 1 < text.size() && (text[at + 1] == '1' || text[at + 1] == '2')) {
      filled += text[++at] == '1' ? one : two;
    } else {
      filled += text[at];
    }
  }
  return filled;
}

// Why the scheduler did not do what it was asked, in the user's words: %1 is the print server's
// name, %2 the destination's, %s the seconds of the press's allowance.
struct Reason {
  CupsAnswer::Outcome outcome;
  std::string_view words;
};
constexpr Reason kReasons[] = {
    {CupsAnswer::kTimedOut, "the printing system (CUPS) did not answer within %s seconds"},
    {CupsAnswer::kUnreachable, "the printing system (CUPS) is not running"},
    {CupsAnswer::kServerNotFound,
     "the print server \"%1\" could not be found: no address is known for that name"},
    {CupsAnswer::kLookupTimedOut,
     "the print server \"%1\" could not be found by name within %s seconds"},
    {CupsAnswer::kSettingsTimedOut,
     "the printing settings (lpoptions, client.conf) could not be read within %s seconds"},
    {CupsAnswer::kNeedsPassword,
     "the printer \"%2\" asks for a user name and password, and this program does not send them"},
    {CupsAnswer::kForbidden, "the printer \"%2\" does not take jobs from this user"},
    {CupsAnswer::kUnmade, "the request to the printing system (CUPS) could not be made"},
};

std::string ReasonOf(const CupsAnswer& answer) {
  if (answer.outcome == CupsAnswer::kUnreadable) {
    return answer.error.empty()
               ? "the printing system (CUPS) gave an answer that could not be read"
               : "the printing system (CUPS) answered with the error \"" + answer.error + "\"";
  }
  for (const Reason& reason : kReasons) {
    if (reason.outcome != answer.outcome) continue;
    std::string words = Fill(reason.words, answer.server, answer.queue);
    if (const std::size_t at = words.find("%s"); at != std::string::npos) {
      words.replace(at, 2, kSeconds);
    }
    return words;
  }
  // A refusal: what the scheduler said of it.
  return answer.error;
}

// A destination that the user's settings name and that the scheduler does not have.
EPrinter NamedPrinterMissing(const CupsAnswer& answer) {
  std::string where;
  switch (answer.chosenBy) {
    case LpOptions::ChoiceSource::kLpdest:
      where = "the environment variable LPDEST";
      break;
    case LpOptions::ChoiceSource::kPrinter:
      where = "the environment variable PRINTER";
      break;
    default:
      where = "the default in " + answer.choiceFile;
      break;
  }
  // Set but empty, LPDEST or PRINTER still chooses, as with lp: no printer at all.
  if (answer.queue.empty()) {
    where[0] = 'T';
    return EPrinter(where + " is set but names no printer");
  }
  return EPrinter("There is no printer \"" + answer.queue + "\", which " + where + " names");
}

}  // namespace

EPrinter NoPrintableArea() {
  return EPrinter(std::string(kReportCannotBePrinted) +
                  "the margins of the printer's paper leave nothing to print on");
}

EPrinter NoRoomForLines() {
  return EPrinter(std::string(kReportCannotBePrinted) +
                  "the printable area of the printer's paper is too small to hold a line of it");
}

EPrinter TooManyPages(int pages, int most) {
  return EPrinter(std::string(kReportCannotBePrinted) + "it would take " + std::to_string(pages) +
                  " pages of the printer's paper, more than the " + std::to_string(most) +
                  " that any report needs on office paper; the paper is too small for it");
}

EPrinter PdfNotBegun() {
  return EPrinter("Printer selected is not valid");
}

EPrinter PdfUnfinished() {
  return EPrinter("The report could not be sent to the printer: the PDF was left unfinished.");
}

EPrinter PrinterFault(const CupsAnswer& answer, CupsStep step) {
  if (step == CupsStep::kFinding && answer.outcome == CupsAnswer::kNotFound) {
    if (answer.chosenBy != LpOptions::ChoiceSource::kNone) return NamedPrinterMissing(answer);
    // The printer found at an earlier press has gone; the next press looks for the default.
    if (answer.keptQueue) return EPrinter("Printer selected is not valid");
    return EPrinter("There is no default printer currently selected");
  }
  if (step == CupsStep::kFinding && answer.outcome == CupsAnswer::kUnreachable &&
      !answer.keptQueue) {
    return EPrinter("There is no default printer currently selected");
  }
  std::string message = "The report could not be sent to the printer: " + ReasonOf(answer);
  if (answer.mayStillPrint) {
    message +=
        ". The printing system had taken the report and could not be told to cancel it, so the "
        "report may still print when the printing system recovers";
  }
  return EPrinter(message);
}
