// Turns arbitrary answers of the exchange with CUPS into the user's words: any outcome, IPP
// status, and texts from outside (the scheduler's message, a redirection's address, names).
// Besides crashes and sanitizer reports it checks that a message is never empty, that no
// hexadecimal code and no doubled parenthesis reaches it that the answer's own texts did not
// hold, and that it ends as every printing sentence does: a message about sending with one full
// stop, a fixed one with a letter (the fault box ends those).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "printing/printer_faults.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

// Takes the text up to the next NUL off the front of bytes.
std::string Text(std::string_view& bytes) {
  const std::size_t end = std::min(bytes.find('\0'), bytes.size());
  std::string text(bytes.substr(0, end));
  bytes.remove_prefix(std::min(end + 1, bytes.size()));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  CupsAnswer answer;
  answer.outcome = static_cast<CupsAnswer::Outcome>(data[0] % (CupsAnswer::kConnectionClosed + 1));
  std::memcpy(&answer.status, data + 1, sizeof answer.status);
  answer.chosenBy = static_cast<LpOptions::ChoiceSource>(data[5] % 5);
  answer.keptQueue = data[6] & 1;
  answer.mayStillPrint = data[6] & 2;
  const CupsStep step = data[6] & 4 ? CupsStep::kHandingOver : CupsStep::kFinding;
  std::string_view rest(reinterpret_cast<const char*>(data) + 7, size - 7);
  answer.queue = Text(rest);
  answer.error = Text(rest);
  answer.server = Text(rest);
  answer.choiceFile = Text(rest);
  const std::string message = PrinterFault(answer, step).Message();
  Check(!message.empty(), "a message");
  const std::string given = answer.queue + answer.error + answer.server + answer.choiceFile;
  Check(message.find("0x") == std::string::npos || given.find("0x") != std::string::npos,
        "no hexadecimal code of the program's own");
  // A redirection's address is put in parentheses, and may end with one of its own.
  for (const std::string_view doubled : {"((", "))"}) {
    Check(message.find(doubled) == std::string::npos || given.find(doubled) != std::string::npos ||
              (doubled == "))" && given.find(')') != std::string::npos),
          "no doubled parenthesis of the program's own");
  }
  if (message.rfind("The report could not be sent to the printer: ", 0) == 0) {
    // A sentence of the scheduler's own that ends in "!" or "?" keeps its end instead.
    const bool ownEnd = (message.back() == '!' || message.back() == '?') &&
                        given.find(message.back()) != std::string::npos;
    Check(ownEnd || (message.back() == '.' && message[message.size() - 2] != '.'),
          "one full stop at the end");
  } else {
    Check(std::isalpha(static_cast<unsigned char>(message.back())), "a fixed sentence's last word");
  }
  return 0;
}
