#include "printing/printer_faults.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>

#include "printing/cups_budget.h"
#include "printing/cups_library.h"

namespace {

constexpr char kNotSent[] = "The report could not be sent to the printer: ";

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
    {CupsAnswer::kNeedsEncryption,
     "the print server asks for an encrypted connection, and none could be made with it"},
    {CupsAnswer::kTooDeep,
     "the printing system (CUPS) gave an answer with collections nested deeper than any "
     "printer's"},
    {CupsAnswer::kConnectionClosed,
     "the printing system (CUPS) closed the connection before it answered; it may have stopped"},
};

// What a refusal's IPP status means, for a refusal that comes without words of the scheduler's
// own: the common statuses here, every other by its class (kClassWords). The keyword libcups has
// for the status follows the words in parentheses, for whoever must fix the printer.
struct StatusWords {
  int status;
  std::string_view words;
};
constexpr StatusWords kStatusWords[] = {
    {IPP_STATUS_ERROR_BAD_REQUEST, "the printing system (CUPS) did not understand the request"},
    {IPP_STATUS_ERROR_FORBIDDEN, "the printer does not take jobs from this user"},
    {IPP_STATUS_ERROR_NOT_AUTHENTICATED,
     "the printer asks for a user name and password, and this program does not send them"},
    {IPP_STATUS_ERROR_NOT_AUTHORIZED, "the printer does not take jobs from this user"},
    {IPP_STATUS_ERROR_NOT_POSSIBLE, "the printer cannot do what was asked of it now"},
    {IPP_STATUS_ERROR_TIMEOUT, "the printer stopped waiting for the rest of the report"},
    {IPP_STATUS_ERROR_NOT_FOUND, "the printer was not found"},
    {IPP_STATUS_ERROR_GONE, "the printer is no longer there"},
    {IPP_STATUS_ERROR_REQUEST_ENTITY, "the report is too large for the printer"},
    {IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, "the printer does not take PDF documents"},
    {IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES,
     "the printer does not take the job's options (the paper, or the options saved for it)"},
    {IPP_STATUS_ERROR_CONFLICTING, "the options saved for the printer conflict with each other"},
    {IPP_STATUS_ERROR_INTERNAL, "the printer had an internal error"},
    {IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED, "the printer does not do this kind of request"},
    {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "the printer cannot take jobs at the moment"},
    {IPP_STATUS_ERROR_VERSION_NOT_SUPPORTED,
     "the printer does not speak this version of the printing protocol (IPP)"},
    {IPP_STATUS_ERROR_DEVICE, "the printer reports a fault of its own"},
    {IPP_STATUS_ERROR_TEMPORARY, "the printer had a passing fault; try again later"},
    {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "the printer is not accepting jobs"},
    {IPP_STATUS_ERROR_BUSY, "the printer is busy; try again later"},
    {IPP_STATUS_ERROR_JOB_CANCELED, "the job was cancelled"},
    {IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED,
     "the printer asks for a user name and password, and this program does not send them"},
    {IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED, "the print server asks for an encrypted connection"},
};
// The classes of IPP statuses, first to last.
struct ClassWords {
  int first;
  int last;
  std::string_view words;
};
constexpr ClassWords kClassWords[] = {
    {0x0000, 0x00ff, "the printing system (CUPS) did not do what was asked, though it said it had"},
    {0x0100, 0x01ff, "the printing system (CUPS) gave a passing answer and no result"},
    {0x0200, 0x03ff, "the print server redirected the request elsewhere"},
    {0x0400, 0x04ff, "the printer refused the request"},
    {0x0500, 0x05ff, "the printer failed to carry out the request"},
};

// Text without the blanks and full stops that end it: every sentence gets one full stop, at the
// end of the whole message.
std::string_view WithoutEnd(std::string_view text) {
  while (!text.empty() &&
         (text.back() == '.' || std::isspace(static_cast<unsigned char>(text.back())))) {
    text.remove_suffix(1);
  }
  return text;
}

// Text without blanks around it and without the parentheses that enclose it whole.
std::string_view Unbracketed(std::string_view text) {
  for (;;) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
      text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
      text.remove_suffix(1);
    }
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return text;
    text = text.substr(1, text.size() - 2);
  }
}

// A refusal in the user's words: the scheduler's own message when it gave one that says more
// than the status's keyword, else the words for the status, with its keyword (or, for a status
// libcups has no name for, its number; never the hexadecimal code libcups would give).
std::string RefusalOf(const CupsAnswer& answer) {
  const char* name = Cups().ippErrorString(static_cast<ipp_status_t>(answer.status));
  // libcups puts the names of withdrawn statuses in parentheses, "(successful-ok-but-cancel-
  // subscription)"; the keyword is put in parentheses once, below.
  const std::string_view keyword = Unbracketed(name ? name : "");
  const bool named = !keyword.empty() && keyword.substr(0, 2) != "0x";
  // A message that is the keyword, bare or in parentheses, with a full stop or without, says
  // nothing more.
  const std::string_view message = Unbracketed(WithoutEnd(answer.error));
  if (!message.empty() && message != keyword) return answer.error;
  std::string_view words = "the printing system (CUPS) answered with an unknown status";
  const auto status =
      std::find_if(std::begin(kStatusWords), std::end(kStatusWords),
                   [&](const StatusWords& each) { return each.status == answer.status; });
  const auto cls =
      std::find_if(std::begin(kClassWords), std::end(kClassWords), [&](const ClassWords& each) {
        return answer.status >= each.first && answer.status <= each.last;
      });
  if (status != std::end(kStatusWords)) {
    words = status->words;
  } else if (cls != std::end(kClassWords)) {
    words = cls->words;
  }
  return std::string(words) + " (" +
         (named ? std::string(keyword) : "IPP status " + std::to_string(answer.status)) + ")";
}

std::string ReasonOf(const CupsAnswer& answer) {
  if (answer.outcome == CupsAnswer::kRedirected) {
    return "the print server redirected the request elsewhere" +
           (answer.error.empty() ? std::string() : " (to " + answer.error + ")");
  }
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
  return RefusalOf(answer);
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
  return EPrinter(std::string(kNotSent) + "the PDF was left unfinished.");
}

EPrinter CupsLibraryMissing(const std::string& why) {
  return EPrinter(std::string(kNotSent) + "the printing library could not be loaded (" + why +
                  ").");
}

EPrinter ThreadNotStarted(const std::string& why) {
  return EPrinter(std::string(kNotSent) + "the program could not start a thread for it (" + why +
                  ").");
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
  // Each sentence ends with one full stop of its own, whatever ends the scheduler's words (a
  // full stop, a parenthesis, a quotation mark, nothing), which the fault box would not end; a
  // sentence of the scheduler's that ends in "!" or "?" keeps its own end.
  std::string message = kNotSent + std::string(WithoutEnd(ReasonOf(answer)));
  if (message.back() != '!' && message.back() != '?') message += '.';
  if (answer.mayStillPrint) {
    message +=
        " The printing system had taken the report and could not be told to cancel it, so the "
        "report may still print when the printing system recovers.";
  }
  return EPrinter(message);
}
