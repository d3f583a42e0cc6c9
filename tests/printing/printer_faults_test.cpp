// The user's words for what the scheduler answered: every IPP status in plain words, with its
// keyword for whoever must fix the printer, and never a hexadecimal code or a bare keyword.
#include "printing/printer_faults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cups/cups.h>

#include "common/table_case.h"

namespace {

using table_case::PrintTo;

// The lead-in of a fault at CupsStep::kHandingOver. Its closing blank matters: the sweep over all
// statuses cuts this many characters off the message, and a blank left at the front of the reason
// would make its check for a bare keyword pass whatever follows.
const std::string kNotSent = "The report could not be sent to the printer: ";

// The status is a plain int, so that codes without an enumerator in libcups, such as 0x7fff, can
// be tried too. With the default empty message the words must come from the status alone.
CupsAnswer Refusal(int status, std::string message = {}) {
  CupsAnswer answer = CupsAnswer::Of(CupsAnswer::kRefused);
  answer.queue = "office";
  answer.status = status;
  answer.error = std::move(message);
  return answer;
}

// One answer and the reason expected for it. `words` leaves out the lead-in kNotSent, which the
// test puts before it.
struct WordsCase {
  const char* name;
  CupsAnswer answer;
  std::string words;
};
class Words : public testing::TestWithParam<WordsCase> {};

// Compares the whole message, so a stray blank or a second full stop fails the row as surely as a
// wrong word.
TEST_P(Words, SayWhatBecameOfTheHandOver) {
  const WordsCase& c = GetParam();
  EXPECT_EQ(PrinterFault(c.answer, CupsStep::kHandingOver).Message(), kNotSent + c.words);
}

// Here `error` carries the address redirected to, not a message. When it is empty, the sentence
// ends without the "(to ...)" part.
CupsAnswer Redirected(std::string to) {
  CupsAnswer answer = CupsAnswer::Of(CupsAnswer::kRedirected);
  answer.error = std::move(to);
  return answer;
}

// Here `error` carries the HTTP status line, which the message quotes. When it is empty, the
// message says instead that the answer could not be read.
CupsAnswer Unreadable(std::string error) {
  CupsAnswer answer = CupsAnswer::Of(CupsAnswer::kUnreadable);
  answer.error = std::move(error);
  return answer;
}

// Takes a copy and hands it back with the flag set, so it can wrap any of the builders above
// within a table row. The flag adds a second sentence and leaves the reason before it unchanged.
CupsAnswer MayStillPrint(CupsAnswer answer) {
  answer.mayStillPrint = true;
  return answer;
}

// Three kinds of message are told apart. An empty one, or one that is only the keyword in some
// dress, gives the words for the status and its keyword. Real words replace both: "Printer is
// busy.. \n" loses its trailing stops and blanks and gets one full stop, while a closing "!" or
// "?" stays and gets none. Where the name is missing, the number is decimal: 0x0420 is 4 * 256 +
// 32 = 1056.
INSTANTIATE_TEST_SUITE_P(
    PrinterFaults, Words,
    testing::Values(
        WordsCase{"NotPossibleWithoutAMessage", Refusal(0x0404),
                  "the printer cannot do what was asked of it now (client-error-not-possible)."},
        WordsCase{"AMessageThatIsTheKeywordAlone", Refusal(0x0404, "client-error-not-possible"),
                  "the printer cannot do what was asked of it now (client-error-not-possible)."},
        WordsCase{"TheSchedulersOwnWords",
                  Refusal(0x0506, "Destination \"office\" is not accepting jobs."),
                  "Destination \"office\" is not accepting jobs."},
        WordsCase{"NotAcceptingJobs", Refusal(0x0506),
                  "the printer is not accepting jobs (server-error-not-accepting-jobs)."},
        WordsCase{"DocumentFormat", Refusal(0x040a),
                  "the printer does not take PDF documents "
                  "(client-error-document-format-not-supported)."},
        WordsCase{"RedirectionOtherSite", Refusal(0x0200),
                  "the print server redirected the request elsewhere (redirection-other-site)."},
        // libcups has no names for these: the class speaks, and the number stands for the name.
        WordsCase{"RedirectionWithoutAName", Refusal(0x0300),
                  "the print server redirected the request elsewhere (IPP status 768)."},
        WordsCase{"ClientErrorWithoutAName", Refusal(0x0420),
                  "the printer refused the request (IPP status 1056)."},
        WordsCase{"ServerErrorWithoutAName", Refusal(0x0510),
                  "the printer failed to carry out the request (IPP status 1296)."},
        WordsCase{
            "Informational", Refusal(0x0100),
            "the printing system (CUPS) gave a passing answer and no result (IPP status 256)."},
        WordsCase{"SuccessThatIsNot", Refusal(0x0008),
                  "the printing system (CUPS) did not do what was asked, though it said it had "
                  "(IPP status 8)."},
        WordsCase{"CupsAuthenticationCanceled", Refusal(0x1000),
                  "the printer asks for a user name and password, and this program does not "
                  "send them (cups-authentication-canceled)."},
        WordsCase{"OutsideEveryClass", Refusal(0x7fff),
                  "the printing system (CUPS) answered with an unknown status (IPP status 32767)."},
        WordsCase{"RedirectedTo", Redirected("ipp://elsewhere/printers/x"),
                  "the print server redirected the request elsewhere (to "
                  "ipp://elsewhere/printers/x)."},
        WordsCase{"RedirectedWithoutAnAddress", Redirected(""),
                  "the print server redirected the request elsewhere."},
        WordsCase{"EncryptionThatCannotBeMade", CupsAnswer::Of(CupsAnswer::kNeedsEncryption),
                  "the print server asks for an encrypted connection, and none could be made "
                  "with it."},
        // libcups names withdrawn statuses in parentheses of its own.
        WordsCase{"WithdrawnStatus", Refusal(0x0416),
                  "the printer refused the request (client-error-ignored-all-notifications)."},
        WordsCase{"WithdrawnStatusWithItsNameAsTheMessage",
                  Refusal(0x0416, "(client-error-ignored-all-notifications)"),
                  "the printer refused the request (client-error-ignored-all-notifications)."},
        WordsCase{"AMessageThatIsTheKeywordInParentheses",
                  Refusal(0x0404, "(client-error-not-possible)"),
                  "the printer cannot do what was asked of it now (client-error-not-possible)."},
        WordsCase{"AMessageThatIsTheKeywordWithAFullStop",
                  Refusal(0x0404, " client-error-not-possible. "),
                  "the printer cannot do what was asked of it now (client-error-not-possible)."},
        WordsCase{"TheSchedulersWordsWithoutAFullStop", Refusal(0x0507, "Printer is busy"),
                  "Printer is busy."},
        WordsCase{"TheSchedulersWordsWithFullStopsAndBlanks",
                  Refusal(0x0507, "Printer is busy.. \n"), "Printer is busy."},
        WordsCase{"TheSchedulersWordsInParentheses", Refusal(0x0507, "(busy printing)"),
                  "(busy printing)."},
        WordsCase{"TheSchedulersWordsEndingInAnExclamationMark", Refusal(0x0507, "Out of paper!"),
                  "Out of paper!"},
        WordsCase{"TheSchedulersQuestionAndAJobThatMayStillPrint",
                  MayStillPrint(Refusal(0x0507, "Is the tray open?")),
                  "Is the tray open? The printing system had taken the report and could not be "
                  "told to cancel it, so the report may still print when the printing system "
                  "recovers."},
        WordsCase{"HttpError", Unreadable("400 Bad Request"),
                  "the printing system (CUPS) answered with the error \"400 Bad Request\"."},
        WordsCase{"AnswerThatCouldNotBeRead", Unreadable(""),
                  "the printing system (CUPS) gave an answer that could not be read."},
        WordsCase{"AnswerNestedTooDeep", CupsAnswer::Of(CupsAnswer::kTooDeep),
                  "the printing system (CUPS) gave an answer with collections nested deeper than "
                  "any printer's."},
        WordsCase{"ConnectionClosedBeforeAnAnswer", CupsAnswer::Of(CupsAnswer::kConnectionClosed),
                  "the printing system (CUPS) closed the connection before it answered; it may "
                  "have stopped."},
        WordsCase{"TheSchedulersWordsAndAJobThatMayStillPrint",
                  MayStillPrint(Refusal(0x0507, "Printer is busy.")),
                  "Printer is busy. The printing system had taken the report and could not be "
                  "told to cancel it, so the report may still print when the printing system "
                  "recovers."}),
    table_case::CaseName());

// Whatever status comes without words of the scheduler's, the box gets plain words ending in a
// keyword or a status number in parentheses, and a full stop: never libcups's hexadecimal
// stand-in for a name.
TEST(PrinterFaults, NoStatusReachesTheBoxAsAHexCodeOrABareKeyword) {
  // 4352 codes, from 0 to the end of the block at 0x1000 where libcups keeps statuses of its own.
  // Codes of the success class are included, since a refusal may carry one.
  for (int status = 0; status <= 0x10ff; ++status) {
    const std::string message = PrinterFault(Refusal(status), CupsStep::kHandingOver).Message();
    SCOPED_TRACE(message);
    ASSERT_EQ(message.find("0x"), std::string::npos);
    ASSERT_EQ(message.substr(message.size() - 2), ").");
    const std::string reason = message.substr(kNotSent.size());
    // Both searches give the same index when a single word stands before the parenthesis: 25 for
    // "client-error-not-possible (". They also agree, on npos, when the reason has no blank at
    // all. Plain words such as "the printer ..." have their first blank at 3, well before " (".
    ASSERT_NE(reason.find(' '), reason.find(" ("));
  }
}

// One form for every status libcups names, with or without a message that repeats its name
// (bare, in parentheses, with a full stop): the words, the keyword once in one pair of
// parentheses, and one full stop.
TEST(PrinterFaults, EveryNamedStatusEndsWithItsKeywordInParenthesesAndOneFullStop) {
  // Counts the statuses really checked, so that the test cannot pass by skipping every one of
  // them.
  int named = 0;
  for (int status = 0; status <= 0x10ff; ++status) {
    std::string keyword = ippErrorString(static_cast<ipp_status_t>(status));
    // For a code it has no name for, libcups returns the number in hexadecimal; those codes are
    // covered by the test above.
    if (keyword.substr(0, 2) == "0x") continue;
    ++named;
    // Withdrawn statuses come with parentheses around the name. They are taken off here, or the
    // forms built below would have two pairs.
    if (keyword.front() == '(') keyword = keyword.substr(1, keyword.size() - 2);
    for (const std::string& message :
         {std::string(), keyword, "(" + keyword + ")", keyword + ".", "(" + keyword + ")."}) {
      const std::string text =
          PrinterFault(Refusal(status, message), CupsStep::kHandingOver).Message();
      SCOPED_TRACE(text);
      const std::string ending = " (" + keyword + ").";
      // Demands some words between the lead-in and the keyword, and keeps the subtractions below
      // from wrapping around.
      ASSERT_GT(text.size(), kNotSent.size() + ending.size());
      ASSERT_EQ(text.substr(text.size() - ending.size()), ending);
      // find gives the first occurrence, so a keyword repeated earlier would give a smaller index.
      // The 2 skips the " (" that opens the ending: for client-error-not-possible the text has 120
      // characters and the ending 29, so the keyword must start at 93.
      ASSERT_EQ(text.find(keyword), text.size() - ending.size() + 2) << "the keyword once";
      ASSERT_EQ(text.find("(("), std::string::npos);
      ASSERT_EQ(text.find("))"), std::string::npos);
    }
  }
  // libcups 2.4 names 62.
  EXPECT_GE(named, 60);
}

// Whatever the scheduler's own words end with, a refusal in them, an HTTP error and every other
// outcome of the hand-over end with one full stop, also before the sentence of a job that may
// still print.
TEST(PrinterFaults, EverySentenceOfTheHandOverEndsWithOneFullStop) {
  std::vector<CupsAnswer> answers;
  // The last entry is a full stop alone, which leaves no words once its stop is trimmed.
  for (const char* words : {"Stopped", "Stopped.", "Stopped...", "Stopped. ", "(stopped)",
                            "\"stopped\"", "stopped\n", "."}) {
    answers.push_back(Refusal(IPP_STATUS_ERROR_BUSY, words));
  }
  for (int http = HTTP_STATUS_MULTIPLE_CHOICES; http <= HTTP_STATUS_GATEWAY_TIMEOUT; ++http) {
    const char* words = httpStatus(static_cast<http_status_t>(http));
    answers.push_back(Unreadable(std::to_string(http) + " " + words));
  }
  // Walks the outcomes by number, so it depends on the order of the enum: kNotFound must come
  // before kConnectionClosed, and an outcome outside that range is not tried here.
  for (int outcome = CupsAnswer::kNotFound; outcome <= CupsAnswer::kConnectionClosed; ++outcome) {
    answers.push_back(CupsAnswer::Of(static_cast<CupsAnswer::Outcome>(outcome), "printhost"));
  }
  // By reference and not const, because the flag is set on the stored answer for each of the two
  // rounds.
  for (CupsAnswer& answer : answers) {
    for (const bool mayStillPrint : {false, true}) {
      answer.mayStillPrint = mayStillPrint;
      const std::string text = PrinterFault(answer, CupsStep::kHandingOver).Message();
      SCOPED_TRACE(text);
      ASSERT_EQ(text.back(), '.');
      ASSERT_NE(text[text.size() - 2], '.');
      // Catches a stop added after an untrimmed blank, as "Stopped. " would give "Stopped. .".
      ASSERT_NE(text[text.size() - 2], ' ');
      // Searches the whole text, because with mayStillPrint the reason's own full stop lies in the
      // middle, before "The printing system had taken the report", where the checks on the last
      // characters do not reach.
      ASSERT_EQ(text.find(".."), std::string::npos);
    }
  }
}

}  // namespace
