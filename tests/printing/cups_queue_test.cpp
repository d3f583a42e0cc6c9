// The requests to CUPS against a stand-in scheduler that misbehaves on purpose: every wait ends
// at the deadline whatever the scheduler sends, every failure is told from its own answer, and a
// job the scheduler took is cancelled when it is not accepted.
#include "printing/cups_queue.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/fake_cups_server.h"
#include "common/private_cups_home.h"
#include "common/table_case.h"
#include "common/time_factor.h"
#include "printing/cups_budget.h"
#include "printing/ipp_decoding.h"

namespace {

using table_case::PrintTo;
using Answer = FakeCupsServer::Answer;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(1);

// The scheduler the requests go to, with nothing of the machine's own lpoptions in the way.
class CupsQueueTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(home_.empty()); }

  // Runs request against server on a thread of its own, as the program does: libcups reads
  // CUPS_SERVER once for each thread. Returns the answer and the seconds it took.
  static std::pair<CupsAnswer, double> Ask(const FakeCupsServer& server,
                                           const std::function<CupsAnswer(CupsDeadline)>& request) {
    setenv("CUPS_SERVER", server.Socket().c_str(), 1);
    CupsAnswer answer;
    const auto start = Clock::now();
    std::thread([&] { answer = request(start + kDeadline); }).join();
    return {answer, std::chrono::duration<double>(Clock::now() - start).count()};
  }

  static CupsAnswer Find(const FakeCupsServer& server) {
    return Ask(server, [](CupsDeadline deadline) { return FindCupsQueue("", deadline); }).first;
  }

  PrivateCupsHome private_{"cups-queue-test"};
  const std::string& home_ = private_.Folder();
};

// A lookup answered in each way a broken scheduler answers: the reason comes from that answer,
// and it comes by the deadline even when the scheduler keeps sending.
struct LookupCase {
  const char* name;
  Answer answer;
  CupsAnswer::Outcome outcome;
  std::string error;
};
class BrokenLookup : public CupsQueueTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(BrokenLookup, SaysWhatWasWrongByTheDeadline) {
  const LookupCase& c = GetParam();
  FakeCupsServer server({{{IPP_OP_GET_PRINTER_ATTRIBUTES, c.answer}}, Answer::kIpp, {}, {}});
  const auto [answer, seconds] =
      Ask(server, [](CupsDeadline deadline) { return FindCupsQueue("", deadline); });
  EXPECT_EQ(answer.outcome, c.outcome);
  EXPECT_EQ(answer.error, c.error);
  EXPECT_LT(seconds, 2.5) << "the deadline was 1 s away";
  if (c.outcome == CupsAnswer::kTimedOut) {
    EXPECT_GE(seconds, 0.95);
  }
  // The first request, for the scheduler's default printer, was answered.
  EXPECT_EQ(server.Operations().front(), "CUPS-Get-Default");
}

INSTANTIATE_TEST_SUITE_P(
    CupsQueue, BrokenLookup,
    testing::Values(
        LookupCase{"NoAnswer", Answer::kNever, CupsAnswer::kTimedOut, ""},
        LookupCase{"OneByteEvery150Ms", Answer::kTrickle, CupsAnswer::kTimedOut, ""},
        LookupCase{"EndlessHeaderLines", Answer::kEndlessHeaders, CupsAnswer::kTimedOut, ""},
        LookupCase{"Garbage", Answer::kGarbage, CupsAnswer::kUnreadable, ""},
        LookupCase{"CutOff", Answer::kCutOff, CupsAnswer::kUnreadable, ""},
        LookupCase{"WebPage", Answer::kNotIpp, CupsAnswer::kUnreadable, ""},
        LookupCase{"HttpError", Answer::kHttpError, CupsAnswer::kUnreadable,
                   "500 Internal Server Error"},
        LookupCase{"AsksForAPassword", Answer::kUnauthorized, CupsAnswer::kNeedsPassword, ""},
        LookupCase{"Forbidden", Answer::kForbidden, CupsAnswer::kForbidden, ""},
        LookupCase{"Redirected", Answer::kRedirect, CupsAnswer::kRedirected,
                   FakeCupsServer::kRedirectTo},
        LookupCase{"UpgradeToEncryptionThatFails", Answer::kUpgrade, CupsAnswer::kNeedsEncryption,
                   ""},
        LookupCase{"ClosedWithoutAnswering", Answer::kCloseSilently, CupsAnswer::kConnectionClosed,
                   ""}),
    table_case::CaseName());

// A printer whose attributes nest collections within collections: as deep as the scan lets
// libcups decode, the printer is found; deeper, the lookup ends with the reason, and libcups,
// which decodes a collection by calling itself, never sees the message (10,000 deep overflowed the
// stack of the thread that asks).
struct NestingCase {
  const char* name;
  int depth;
  CupsAnswer::Outcome outcome;
};
class NestedAttributes : public CupsQueueTest, public testing::WithParamInterface<NestingCase> {};

TEST_P(NestedAttributes, AreReadOnlyAsDeepAsAnyPrintersAre) {
  const NestingCase& c = GetParam();
  FakeCupsServer::Behaviour behaviour{{}, Answer::kIpp, {}, {}};
  behaviour.nesting = c.depth;
  FakeCupsServer server(behaviour);
  const CupsAnswer answer = Find(server);
  EXPECT_EQ(answer.outcome, c.outcome);
  EXPECT_EQ(server.Operations(),
            (std::vector<std::string>{"CUPS-Get-Default", "Get-Printer-Attributes"}));
  if (c.outcome == CupsAnswer::kDone) {
    ASSERT_TRUE(answer.paper);
    EXPECT_EQ(answer.paper->width, FakeCupsServer::Paper().width);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CupsQueue, NestedAttributes,
    testing::Values(NestingCase{"ThreeDeepAsPrintersNest", 3, CupsAnswer::kDone},
                    NestingCase{"AtTheLimit", kDeepestCollection, CupsAnswer::kDone},
                    NestingCase{"OnePastTheLimit", kDeepestCollection + 1, CupsAnswer::kTooDeep},
                    NestingCase{"TenThousandDeep", 10000, CupsAnswer::kTooDeep}),
    table_case::CaseName());

// A server that redirects every request, or asks for encryption that it cannot then make, gets
// one request of a lookup and one of a hand-over, and each ends with its reason at once
// (libcups's own cupsDoRequest would send it again for as long as the answer comes).
struct EveryRequestCase {
  const char* name;
  Answer answer;
  CupsAnswer::Outcome outcome;
};
class EveryRequest : public CupsQueueTest, public testing::WithParamInterface<EveryRequestCase> {};

TEST_P(EveryRequest, IsSentOnceAndEndsWithItsReason) {
  const EveryRequestCase& c = GetParam();
  FakeCupsServer server({{}, c.answer, {}, {}});
  const CupsAnswer found =
      Ask(server, [](CupsDeadline deadline) { return FindCupsQueue("", deadline); }).first;
  const CupsAnswer sent = Ask(server, [](CupsDeadline deadline) {
                            return SubmitCupsJob("fake", "%PDF-1.4\n", {}, deadline);
                          }).first;
  // Each ended before its deadline: an answer at or past it would be a time-out.
  EXPECT_EQ(found.outcome, c.outcome);
  EXPECT_EQ(sent.outcome, c.outcome);
  EXPECT_FALSE(sent.mayStillPrint);
  EXPECT_EQ(server.Operations(), (std::vector<std::string>{"CUPS-Get-Default", "Create-Job"}));
}

INSTANTIATE_TEST_SUITE_P(CupsQueue, EveryRequest,
                         testing::Values(EveryRequestCase{"Redirected", Answer::kRedirect,
                                                          CupsAnswer::kRedirected},
                                         EveryRequestCase{"UpgradeThatFails", Answer::kUpgrade,
                                                          CupsAnswer::kNeedsEncryption}),
                         table_case::CaseName());

// A default printer with any name the scheduler gives, as long as lp takes (1,000 characters
// with blanks and letters outside ASCII, which no fixed-size address would hold), is found and
// printed on, each request naming it whole.
TEST_F(CupsQueueTest, ALongNameWithBlanksAndAccentsPrints) {
  // 62 times 16 characters, and 8: 1,000 characters, 1,188 bytes.
  std::string name;
  for (int i = 0; i < 62; ++i) name += "Drucker Größe é ";
  name += "Drucker ";
  FakeCupsServer::Behaviour behaviour{{}, Answer::kIpp, {}, {}};
  behaviour.name = name;
  FakeCupsServer server(behaviour);
  const CupsAnswer found = Find(server);
  ASSERT_EQ(found.outcome, CupsAnswer::kDone);
  EXPECT_EQ(found.queue, name);
  const auto [sent, seconds] = Ask(server, [&](CupsDeadline deadline) {
    return SubmitCupsJob(found.queue, "%PDF-1.4\n", found.jobOptions, deadline);
  });
  EXPECT_EQ(sent.outcome, CupsAnswer::kDone);
  EXPECT_EQ(server.Operations(),
            (std::vector<std::string>{"CUPS-Get-Default", "Get-Printer-Attributes", "Create-Job",
                                      "Send-Document"}));
  EXPECT_EQ(server.Queues(), (std::vector<std::string>{"", name, name, name}));
}

// A printer that lists 20,000 papers (4 MB of attributes): a lookup asks for the list only to
// match the paper the user saved, and then matches it. How fast the list is read is
// printing_bench's to say: here the deadline is one that no machine reaches, so that a slow
// or busy machine changes nothing of the verdict.
TEST_F(CupsQueueTest, AListOfTwentyThousandPapersIsReadOnlyWhenNeeded) {
  FakeCupsServer::Paper a4{21000, 29700, 400, 400, 400, 400};
  FakeCupsServer::Behaviour behaviour{{}, Answer::kIpp, a4, {}};
  behaviour.papers = 20000;
  FakeCupsServer server(behaviour);
  setenv("CUPS_SERVER", server.Socket().c_str(), 1);
  const auto find = [] {
    CupsAnswer answer;
    std::thread([&] {
      answer = FindCupsQueue("", Clock::now() + std::chrono::minutes(10));
    }).join();
    return answer;
  };
  const CupsAnswer plain = find();
  ASSERT_EQ(plain.outcome, CupsAnswer::kDone);
  EXPECT_EQ(plain.paper->length, 29700);
  EXPECT_EQ(plain.paper->left, 400);
  EXPECT_EQ(server.Operations(),
            (std::vector<std::string>{"CUPS-Get-Default", "Get-Printer-Attributes"}));
  // The saved paper is the list's last, 20,296 mm long: found only by reading the list through.
  { std::ofstream(home_ + "/lpoptions") << "Dest fake media=custom_last_210x20296mm\n"; }
  const CupsAnswer saved = find();
  ASSERT_EQ(saved.outcome, CupsAnswer::kDone);
  EXPECT_EQ(saved.paper->width, 21000);
  EXPECT_EQ(saved.paper->length, 2029600);
  EXPECT_EQ(saved.paper->left, 400);
  EXPECT_EQ(
      server.Operations(),
      (std::vector<std::string>{"CUPS-Get-Default", "Get-Printer-Attributes", "CUPS-Get-Default",
                                "Get-Printer-Attributes", "Get-Printer-Attributes"}));
}

// LPDEST or PRINTER set but empty names a printer that does not exist, as lp says: the lookup
// asks nothing, and says where the name came from.
TEST_F(CupsQueueTest, AnEmptyLpdestOrPrinterNamesNoPrinter) {
  for (const char* variable : {"LPDEST", "PRINTER"}) {
    SCOPED_TRACE(variable);
    setenv(variable, "", 1);
    FakeCupsServer server({{}, Answer::kIpp, {}, {}});
    const CupsAnswer answer = Find(server);
    unsetenv(variable);
    EXPECT_EQ(answer.outcome, CupsAnswer::kNotFound);
    EXPECT_EQ(answer.chosenBy, std::string_view(variable) == "LPDEST"
                                   ? LpOptions::ChoiceSource::kLpdest
                                   : LpOptions::ChoiceSource::kPrinter);
    EXPECT_EQ(server.Operations(), std::vector<std::string>());
  }
}

// A saved option is named as the scheduler names its default ("copies" from copies-default), as
// lp's jobs carry it, whatever its case in lpoptions; the paper keeps its name (lp's jobs carry
// "MEDIA" as saved, which the scheduler does not read).
TEST_F(CupsQueueTest, SavedOptionsAreNamedAsTheSchedulersDefaults) {
  { std::ofstream(home_ + "/lpoptions") << "Default fake Copies=2 NUMBER-UP=2 Foo=1 MEDIA=A4\n"; }
  FakeCupsServer server({{}, Answer::kIpp, {}, {}});
  const CupsAnswer answer = Find(server);
  ASSERT_EQ(answer.outcome, CupsAnswer::kDone);
  std::string saved;
  for (const JobOption& option : answer.savedOptions)
    saved += option.name + "=" + option.value + ";";
  EXPECT_EQ(saved, "copies=2;Foo=1;MEDIA=A4;NUMBER-UP=2;");
}

TEST_F(CupsQueueTest, TheDefaultPrintersPaperComesWithIt) {
  FakeCupsServer::Paper paper{29700, 42000, 100, 200, 300, 400};
  FakeCupsServer server({{}, Answer::kIpp, paper, {}});
  const CupsAnswer answer = Find(server);
  ASSERT_EQ(answer.outcome, CupsAnswer::kDone);
  EXPECT_EQ(answer.queue, "fake");
  ASSERT_TRUE(answer.paper);
  EXPECT_EQ(answer.paper->media, "custom_fake_297x420mm");
  EXPECT_EQ(answer.paper->width, 29700);
  EXPECT_EQ(answer.paper->length, 42000);
  EXPECT_EQ(answer.paper->left, 100);
  EXPECT_EQ(answer.paper->right, 200);
  EXPECT_EQ(answer.paper->top, 300);
  EXPECT_EQ(answer.paper->bottom, 400);
  EXPECT_EQ(server.Operations(),
            (std::vector<std::string>{"CUPS-Get-Default", "Get-Printer-Attributes"}));
}

// A class names no paper of its own: the job is laid out on the paper of the member that would
// print it, and names none, so that the member prints on its own, as lp's jobs do.
TEST_F(CupsQueueTest, AClassIsLaidOutOnItsMembersPaperAndNamesNone) {
  FakeCupsServer::Paper letter;
  FakeCupsServer server({{}, Answer::kIpp, letter, {"member"}});
  const CupsAnswer answer = Find(server);
  ASSERT_EQ(answer.outcome, CupsAnswer::kDone);
  EXPECT_EQ(answer.queue, "fake");
  EXPECT_TRUE(answer.isClass);
  ASSERT_TRUE(answer.paper);
  EXPECT_EQ(answer.paper->media, "");
  EXPECT_EQ(answer.paper->width, letter.width);
  EXPECT_EQ(answer.paper->length, letter.length);
  EXPECT_EQ(answer.paper->top, letter.top);
  EXPECT_EQ(server.Operations(),
            (std::vector<std::string>{"CUPS-Get-Default", "Get-Printer-Attributes",
                                      "Get-Printer-Attributes"}));
}

// Where nothing can be asked, the reason says why: a print server whose name has no address,
// and a deadline that was spent before the connection was begun.
TEST_F(CupsQueueTest, AServerNameWithNoAddressIsNamed) {
  setenv("CUPS_SERVER", "printhost.invalid:631", 1);
  CupsAnswer answer;
  std::thread([&] { answer = FindCupsQueue("", Clock::now() + kDeadline); }).join();
  EXPECT_EQ(answer.outcome, CupsAnswer::kServerNotFound);
  EXPECT_EQ(answer.server, "printhost.invalid");
}

TEST_F(CupsQueueTest, ADeadlineSpentBeforeConnectingIsATimeOut) {
  FakeCupsServer server({});
  const auto [answer, seconds] = Ask(server, [](CupsDeadline) {
    return FindCupsQueue("", Clock::now() - std::chrono::milliseconds(1));
  });
  EXPECT_EQ(answer.outcome, CupsAnswer::kTimedOut);
  EXPECT_TRUE(server.Operations().empty());
}

// A program started from a terminal: libcups would ask for the password there, and the request
// would wait for an answer that nobody gives. Nothing is written to the terminal, and the request
// fails at once with the reason.
TEST_F(CupsQueueTest, APasswordIsNeverAskedForOnTheTerminal) {
  // Forked while this process has one thread, so that no lock of another thread (the stand-in's,
  // the allocator's) is held for ever in the child; the child is told the stand-in's socket after.
  int socketPath[2];
  ASSERT_EQ(pipe(socketPath), 0);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(socketPath[1]);
    char path[4096] = {};
    for (std::size_t got = 0; got + 1 < sizeof path;) {
      const ssize_t n = read(socketPath[0], path + got, sizeof path - 1 - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    setenv("CUPS_SERVER", path, 1);
    const CupsAnswer answer = FindCupsQueue("", Clock::now() + std::chrono::seconds(5));
    _exit(answer.outcome == CupsAnswer::kNeedsPassword ? 0 : 1);
  }
  close(socketPath[0]);
  FakeCupsServer server({{}, Answer::kUnauthorized, {}, {}});
  ASSERT_EQ(write(socketPath[1], server.Socket().data(), server.Socket().size()),
            static_cast<ssize_t>(server.Socket().size()));
  close(socketPath[1]);
  // Read until the child ends (and the terminal with it), for at most 10 s.
  std::string written;
  char bytes[256];
  pollfd ready{terminal, POLLIN, 0};
  while (poll(&ready, 1, 10000) > 0) {
    const ssize_t got = read(terminal, bytes, sizeof bytes);
    if (got <= 0) break;
    written.append(bytes, static_cast<std::size_t>(got));
  }
  int status = 0;
  if (waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
  }
  close(terminal);
  EXPECT_EQ(written, "");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the request did not end in kNeedsPassword";
}

// A job that the scheduler took (Create-Job answered) and then did not accept is cancelled; when
// the cancel is not answered either, the answer says that the job may still print.
struct HandOverCase {
  const char* name;
  std::map<ipp_op_t, Answer> answers;
  CupsAnswer::Outcome outcome;
  bool mayStillPrint;
  std::vector<std::string> operations;
};
class BrokenHandOver : public CupsQueueTest, public testing::WithParamInterface<HandOverCase> {};

TEST_P(BrokenHandOver, AJobTakenAndNotAcceptedIsCancelled) {
  const HandOverCase& c = GetParam();
  FakeCupsServer server({c.answers, Answer::kIpp, {}, {}});
  const auto [answer, seconds] = Ask(server, [](CupsDeadline deadline) {
    return SubmitCupsJob("fake", "%PDF-1.4\n", {{"copies", "2"}}, deadline);
  });
  EXPECT_EQ(answer.outcome, c.outcome);
  EXPECT_EQ(answer.mayStillPrint, c.mayStillPrint);
  EXPECT_EQ(server.Operations(), c.operations);
  // The deadline, then at most 2 s for the cancel.
  EXPECT_LT(seconds, 4.5);
}

INSTANTIATE_TEST_SUITE_P(
    CupsQueue, BrokenHandOver,
    testing::Values(
        HandOverCase{"Accepted", {}, CupsAnswer::kDone, false, {"Create-Job", "Send-Document"}},
        HandOverCase{"DocumentUnansweredJobCancelled",
                     {{IPP_OP_SEND_DOCUMENT, Answer::kNever}},
                     CupsAnswer::kTimedOut,
                     false,
                     {"Create-Job", "Send-Document", "Cancel-Job"}},
        HandOverCase{"DocumentUnansweredCancelUnanswered",
                     {{IPP_OP_SEND_DOCUMENT, Answer::kNever}, {IPP_OP_CANCEL_JOB, Answer::kNever}},
                     CupsAnswer::kTimedOut,
                     true,
                     {"Create-Job", "Send-Document", "Cancel-Job"}},
        HandOverCase{"DocumentAnswerCutOffJobCancelled",
                     {{IPP_OP_SEND_DOCUMENT, Answer::kCutOff}},
                     CupsAnswer::kUnreadable,
                     false,
                     {"Create-Job", "Send-Document", "Cancel-Job"}},
        HandOverCase{"NoJobNothingToCancel",
                     {{IPP_OP_CREATE_JOB, Answer::kGarbage}},
                     CupsAnswer::kUnreadable,
                     false,
                     {"Create-Job"}},
        HandOverCase{"ConnectionClosedInTheDocumentJobCancelled",
                     {{IPP_OP_SEND_DOCUMENT, Answer::kCutMidRequest}},
                     CupsAnswer::kConnectionClosed,
                     false,
                     {"Create-Job", "Send-Document", "Cancel-Job"}},
        HandOverCase{"ConnectionClosedAfterTheDocumentJobCancelled",
                     {{IPP_OP_SEND_DOCUMENT, Answer::kCloseSilently}},
                     CupsAnswer::kConnectionClosed,
                     false,
                     {"Create-Job", "Send-Document", "Cancel-Job"}},
        HandOverCase{"ConnectionClosedBeforeAJobNothingToCancel",
                     {{IPP_OP_CREATE_JOB, Answer::kCloseSilently}},
                     CupsAnswer::kConnectionClosed,
                     false,
                     {"Create-Job"}}),
    table_case::CaseName());

// A scheduler that goes away while a document larger than the socket's buffers is being
// written: the write fails, and the reason is the connection's end, not an answer that could not
// be read. Given a press's whole allowance, so that a loaded machine cannot make it a time-out.
TEST_F(CupsQueueTest, AConnectionClosedWhileTheDocumentIsWrittenSaysSo) {
  FakeCupsServer server({{{IPP_OP_SEND_DOCUMENT, Answer::kCutMidRequest}}, Answer::kIpp, {}, {}});
  const std::string document = "%PDF-1.4\n" + std::string(std::size_t{16} << 20, 'x');
  const CupsAnswer answer =
      Ask(server, [&](CupsDeadline) {
        return SubmitCupsJob("fake", document, {}, Clock::now() + kCupsAnswerTime);
      }).first;
  EXPECT_EQ(answer.outcome, CupsAnswer::kConnectionClosed);
  EXPECT_FALSE(answer.mayStillPrint);
  EXPECT_EQ(server.Operations(),
            (std::vector<std::string>{"Create-Job", "Send-Document", "Cancel-Job"}));
}

}  // namespace
