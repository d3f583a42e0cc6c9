// The user's words for what the scheduler answered: every IPP status in plain words, with its
// keyword for whoever must fix the printer, and never a hexadecimal code or a bare keyword.
#include "printing/printer_faults.h"

#include <gtest/gtest.h>

#include <string>

#include "common/table_case.h"

namespace {

using table_case::PrintTo;

const std::string kNotSent = "The report could not be sent to the printer: ";

CupsAnswer Refusal(int status, std::string message = {}) {
  CupsAnswer answer = CupsAnswer::Of(CupsAnswer::kRefused);
  answer.queue = "office";
  answer.status = status;
  answer.error = std::move(message);
  return answer;
}

struct WordsCase {
  const char* name;
  CupsAnswer answer;
  std::string words;
};
class Words : public testing::TestWithParam<WordsCase> {};

TEST_P(Words, SayWhatBecameOfTheHandOver) {
  const WordsCase& c = GetParam();
  EXPECT_EQ(PrinterFault(c.answer, CupsStep::kHandingOver).Message(), kNotSent + c.words);
}

CupsAnswer Redirected(std::string to) {
  CupsAnswer answer = CupsAnswer::Of(CupsAnswer::kRedirected);
  answer.error = std::move(to);
  return answer;
}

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
                  "the print server redirected the request elsewhere"},
        WordsCase{"EncryptionThatCannotBeMade", CupsAnswer::Of(CupsAnswer::kNeedsEncryption),
                  "the print server asks for an encrypted connection, and none could be made "
                  "with it"}),
    table_case::CaseName());

// Whatever status comes without words of the scheduler's, the box gets plain words ending in a
// keyword or a status number in parentheses, and a full stop: never libcups's hexadecimal
// stand-in for a name.
TEST(PrinterFaults, NoStatusReachesTheBoxAsAHexCodeOrABareKeyword) {
  for (int status = 0; status <= 0x10ff; ++status) {
    const std::string message = PrinterFault(Refusal(status), CupsStep::kHandingOver).Message();
    SCOPED_TRACE(message);
    ASSERT_EQ(message.find("0x"), std::string::npos);
    ASSERT_EQ(message.substr(message.size() - 2), ").");
    const std::string reason = message.substr(kNotSent.size());
    ASSERT_NE(reason.find(' '), reason.find(" ("));
  }
}

}  // namespace
