// Printing when CUPS misbehaves, pressed in the real window with the private scheduler that
// scripts/cups-private starts around this binary: each failure ends in the fault box saying
// that the report was not printed and why, within a bounded time, while the window keeps
// handling its events; nothing is printed, and the window's values stay as they were.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <optional>
#include <vector>

#include <cups/file.h>

#include "common/fake_cups_server.h"
#include "common/private_cups.h"
#include "common/thread_limit.h"
#include "common/time_factor.h"
#include "form1_fixture.h"

namespace {

const QString kNotSent = QStringLiteral("The report could not be sent to the printer: ");
const QString kQueue = qEnvironmentVariable("LOANCALC_CUPS_QUEUE");

// A second queue, made the default when the first one is deleted.
bool AddOtherDefaultQueue() {
  return RunCupsClient("lpadmin", {"-p", "other", "-v", "file://" + CupsDir() + "/other.pdf", "-m",
                                   "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd", "-E"}) &&
         RunCupsClient("lpadmin", {"-d", "other"});
}

// Lets this process write files of at most limit bytes; writes past it fail ("File too large")
// instead of raising SIGXFSZ.
void LimitFileSize(rlim_t limit) {
  std::signal(SIGXFSZ, limit == RLIM_INFINITY ? SIG_DFL : SIG_IGN);
  rlimit bounds{};
  getrlimit(RLIMIT_FSIZE, &bounds);
  bounds.rlim_cur = limit == RLIM_INFINITY ? bounds.rlim_max : limit;
  setrlimit(RLIMIT_FSIZE, &bounds);
}

// The longest the window's event loop may go without running while a press waits on CUPS, in
// milliseconds: ten ticks of its 100 ms timer.
constexpr qint64 kLongestStill = 1000;

const QString kNoAnswer = kNotSent + "the printing system (CUPS) did not answer within 8 seconds.";
const QString kMayStillPrint =
    kNotSent +
    "the printing system (CUPS) did not answer within 8 seconds. The printing system had taken "
    "the report and could not be told to cancel it, so the report may still print when the "
    "printing system recovers.";
const QString kUnreadable =
    kNotSent + "the printing system (CUPS) gave an answer that could not be read.";
const QString kClosed =
    kNotSent +
    "the printing system (CUPS) closed the connection before it answered; it may have stopped.";
const QString kNoRoom =
    "The report cannot be printed: the printable area of the printer's paper is too small to "
    "hold a line of it.";
const QString kNoArea =
    "The report cannot be printed: the margins of the printer's paper leave nothing to print on.";

// A stand-in scheduler that misbehaves as asked, in place of the private one while it runs.
std::unique_ptr<FakeCupsServer> fake;
QByteArray realServer;

std::function<bool()> UseFakeBehaving(FakeCupsServer::Behaviour behaviour) {
  return [=] {
    fake = std::make_unique<FakeCupsServer>(behaviour);
    realServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QByteArray::fromStdString(fake->Socket()));
    return true;
  };
}

std::function<bool()> UseFake(std::map<ipp_op_t, FakeCupsServer::Answer> answers,
                              FakeCupsServer::Paper paper = {}) {
  return UseFakeBehaving({answers, FakeCupsServer::Answer::kIpp, paper, {}});
}

// A stand-in that answers every request in one way.
std::function<bool()> UseFakeAnsweringAll(FakeCupsServer::Answer answer) {
  return UseFakeBehaving({{}, answer, {}, {}});
}

// A stand-in that refuses the job with an IPP status and no words of its own.
std::function<bool()> UseFakeRefusingTheJob(int status) {
  FakeCupsServer::Behaviour behaviour{{{IPP_OP_CREATE_JOB, FakeCupsServer::Answer::kRefusal}},
                                      FakeCupsServer::Answer::kIpp,
                                      {},
                                      {}};
  behaviour.status = status;
  return UseFakeBehaving(behaviour);
}

// A stand-in whose printer's attributes nest collections depth deep.
std::function<bool()> UseFakeNesting(int depth) {
  FakeCupsServer::Behaviour behaviour{{}, FakeCupsServer::Answer::kIpp, {}, {}};
  behaviour.nesting = depth;
  return UseFakeBehaving(behaviour);
}

// The requests the stand-in was sent, and the private scheduler back in its place.
std::vector<std::string> fakeOperations;
bool StopFake() {
  fakeOperations = fake->Operations();
  fake.reset();
  qputenv("CUPS_SERVER", realServer);
  return true;
}

// An environment variable set for one case, and put back as it was.
std::optional<QByteArray> savedVariable;
std::function<bool()> SetVariable(const char* name, QByteArray value) {
  return [=] {
    savedVariable = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    qputenv(name, value);
    return true;
  };
}
std::function<bool()> RestoreVariable(const char* name) {
  return [=] {
    if (savedVariable) {
      qputenv(name, *savedVariable);
    } else {
      qunsetenv(name);
    }
    return true;
  };
}

// The user's lpoptions, which choose the default printer.
const QString kUserOptions = QDir::homePath() + "/.cups/lpoptions";
bool WriteUserOptions(const QByteArray& text) {
  QDir().mkpath(QDir::homePath() + "/.cups");
  QFile file(kUserOptions);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}
// The same, gzip-compressed as libcups writes it (lpoptions files may be, and libcups reads them).
bool WriteCompressedUserOptions(const QByteArray& text) {
  QDir().mkpath(QDir::homePath() + "/.cups");
  cups_file_t* file = cupsFileOpen(QFile::encodeName(kUserOptions).constData(), "w9");
  const bool written = file && cupsFileWrite(file, text.constData(), text.size()) == text.size();
  return file && cupsFileClose(file) == 0 && written;
}

// The user's client.conf as a pipe that nobody writes: reading it waits for ever, as on a network
// home that hangs. The mend lets the reader that was left waiting go, and removes the pipe.
const QString kClientConf = QDir::homePath() + "/.cups/client.conf";
bool HangTheSettings() {
  return QDir().mkpath(QDir::homePath() + "/.cups") &&
         mkfifo(QFile::encodeName(kClientConf).constData(), 0600) == 0;
}
bool MendTheSettings() {
  const int writer = open(QFile::encodeName(kClientConf).constData(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);
  return QFile::remove(kClientConf);
}

using Op = std::vector<std::string>;
using FakeAnswer = FakeCupsServer::Answer;
const Op kLookup = {"CUPS-Get-Default", "Get-Printer-Attributes"};
const Op kRefusedJob = {"CUPS-Get-Default", "Get-Printer-Attributes", "Create-Job"};
const Op kTakenJob = {"CUPS-Get-Default", "Get-Printer-Attributes", "Create-Job", "Send-Document",
                      "Cancel-Job"};

// One way for CUPS not to take the job: how it comes about, whether a print is pressed while
// the press waits, the fault the press must give and within how many seconds, how the scheduler
// is mended for the next case, and what a stand-in scheduler was asked.
struct FailureCase {
  const char* name;
  bool printedBefore;     // the printer was found and kept by a first print
  bool pressedMeanwhile;  // a print is pressed half a second into the wait, and refused
  std::function<bool()> breakPrinting;
  QString fault;
  double withinSeconds;
  std::function<bool()> mend;
  Op fakeOperations = {};
};

const FailureCase kFailures[] = {
    {"scheduler stopped after the first print", true, false, StopScheduler,
     kNotSent + "the printing system (CUPS) is not running.", 5, StartScheduler},
    {"scheduler frozen before the first print", false, true,
     [] { return SignalScheduler(SIGSTOP); }, kNoAnswer, 12,
     [] { return SignalScheduler(SIGCONT); }},
    {"scheduler frozen after the first print", true, true, [] { return SignalScheduler(SIGSTOP); },
     kNoAnswer, 12, [] { return SignalScheduler(SIGCONT); }},
    {"queue deleted after the first print, another made the default", true, false,
     [] {
       return RunCupsClient("lpadmin", {"-x", kQueue}) && AddOtherDefaultQueue();
     },
     "Printer selected is not valid.", 5,
     [] {
       return RunCupsClient("lpadmin", {"-x", "other"}) && AddPrivatePrinter();
     }},
    {"queue rejecting jobs", true, false, [] { return RunCupsClient("cupsreject", {kQueue}); },
     kNotSent + "Destination \"" + kQueue + "\" is not accepting jobs.", 5,
     [] { return RunCupsClient("cupsaccept", {kQueue}); }},
    {"scheduler answers the first request, then stops answering", false, true,
     UseFake({{IPP_OP_GET_PRINTER_ATTRIBUTES, FakeAnswer::kNever}}), kNoAnswer, 12, StopFake,
     kLookup},
    {"scheduler sends one byte every 0.15 s", false, true,
     UseFake({{IPP_OP_GET_PRINTER_ATTRIBUTES, FakeAnswer::kTrickle}}), kNoAnswer, 12, StopFake,
     kLookup},
    {"scheduler sends endless header lines", false, true,
     UseFake({{IPP_OP_GET_PRINTER_ATTRIBUTES, FakeAnswer::kEndlessHeaders}}), kNoAnswer, 12,
     StopFake, kLookup},
    {"answer is garbage", false, false,
     UseFake({{IPP_OP_GET_PRINTER_ATTRIBUTES, FakeAnswer::kGarbage}}), kUnreadable, 5, StopFake,
     kLookup},
    {"answer is cut off", false, false,
     UseFake({{IPP_OP_GET_PRINTER_ATTRIBUTES, FakeAnswer::kCutOff}}), kUnreadable, 5, StopFake,
     kLookup},
    {"answer is not IPP", false, false,
     UseFake({{IPP_OP_GET_PRINTER_ATTRIBUTES, FakeAnswer::kNotIpp}}), kUnreadable, 5, StopFake,
     kLookup},
    {"deadline passes after CUPS took the job, which is cancelled", false, true,
     UseFake({{IPP_OP_SEND_DOCUMENT, FakeAnswer::kNever}}), kNoAnswer, 12, StopFake, kTakenJob},
    {"deadline passes after CUPS took the job, and the cancel is not answered", false, true,
     UseFake({{IPP_OP_SEND_DOCUMENT, FakeAnswer::kNever}, {IPP_OP_CANCEL_JOB, FakeAnswer::kNever}}),
     kMayStillPrint, 12, StopFake, kTakenJob},
    {"paper with an empty printable area", false, false,
     UseFake({}, {21000, 29700, 10500, 10500, 1000, 1000}), kNoArea, 5, StopFake, kLookup},
    {"paper with an inverted printable area", false, false,
     UseFake({}, {21000, 29700, 1000, 1000, 20000, 20000}), kNoArea, 5, StopFake, kLookup},
    {"paper of 10 x 10 points", false, false, UseFake({}, {353, 353, 0, 0, 0, 0}), kNoRoom, 5,
     StopFake, kLookup},
    {"queue asks for a password", false, false,
     UseFake({{IPP_OP_GET_PRINTER_ATTRIBUTES, FakeAnswer::kUnauthorized}}),
     kNotSent +
         "the printer \"fake\" asks for a user name and password, and this program does not send "
         "them.",
     5, StopFake, kLookup},
    {"scheduler forbids this user", false, false,
     UseFake({{IPP_OP_GET_PRINTER_ATTRIBUTES, FakeAnswer::kForbidden}}),
     kNotSent + "the printer \"fake\" does not take jobs from this user.", 5, StopFake, kLookup},
    {"print server whose name has no address", false, false,
     SetVariable("CUPS_SERVER", "printhost.invalid:631"),
     kNotSent +
         "the print server \"printhost.invalid\" could not be found: no address is known for "
         "that name.",
     5, RestoreVariable("CUPS_SERVER")},
    {"reading the printing settings hangs", false, true, HangTheSettings,
     kNotSent +
         "the printing settings (lpoptions, client.conf) could not be read within 8 seconds.",
     12, MendTheSettings},
    {"LPDEST names a printer that does not exist", false, false, SetVariable("LPDEST", "nosuch"),
     "There is no printer \"nosuch\", which the environment variable LPDEST names.", 5,
     RestoreVariable("LPDEST")},
    {"LPDEST set but empty", false, false, SetVariable("LPDEST", ""),
     "The environment variable LPDEST is set but names no printer.", 5, RestoreVariable("LPDEST")},
    {"PRINTER names a printer that does not exist", false, false, SetVariable("PRINTER", "nosuch"),
     "There is no printer \"nosuch\", which the environment variable PRINTER names.", 5,
     RestoreVariable("PRINTER")},
    {"the user's lpoptions default is a printer that does not exist", false, false,
     [] { return WriteUserOptions("Default nosuch\n"); },
     "There is no printer \"nosuch\", which the default in " + kUserOptions + " names.", 5,
     [] { return QFile::remove(kUserOptions); }},
    {"the user's compressed lpoptions default is a printer that does not exist", false, false,
     [] { return WriteCompressedUserOptions("Default nosuch\n"); },
     "There is no printer \"nosuch\", which the default in " + kUserOptions + " names.", 5,
     [] { return QFile::remove(kUserOptions); }},
    {"print server redirects every request",
     false,
     false,
     UseFakeAnsweringAll(FakeAnswer::kRedirect),
     kNotSent + "the print server redirected the request elsewhere (to " +
         FakeCupsServer::kRedirectTo + ").",
     5,
     StopFake,
     {"CUPS-Get-Default"}},
    {"print server asks for encryption it cannot make",
     false,
     false,
     UseFakeAnsweringAll(FakeAnswer::kUpgrade),
     kNotSent +
         "the print server asks for an encrypted connection, and none could be made with it.",
     5,
     StopFake,
     {"CUPS-Get-Default"}},
    {"printer refuses the job with a status and no words", false, false,
     UseFakeRefusingTheJob(IPP_STATUS_ERROR_NOT_POSSIBLE),
     kNotSent + "the printer cannot do what was asked of it now (client-error-not-possible).", 5,
     StopFake, kRefusedJob},
    {"printer refuses the job with a status libcups has no name for", false, false,
     UseFakeRefusingTheJob(0x0300),
     kNotSent + "the print server redirected the request elsewhere (IPP status 768).", 5, StopFake,
     kRefusedJob},
    {"printer's attributes nested 10,000 deep", false, false, UseFakeNesting(10000),
     kNotSent + "the printing system (CUPS) gave an answer with collections nested deeper than any "
                "printer's.",
     5, StopFake, kLookup},
    {"scheduler closes the connection partway through the document", false, false,
     UseFake({{IPP_OP_SEND_DOCUMENT, FakeAnswer::kCutMidRequest}}), kClosed, 5, StopFake,
     kTakenJob},
    {"scheduler closes the connection without answering", false, false,
     UseFake({{IPP_OP_GET_PRINTER_ATTRIBUTES, FakeAnswer::kCloseSilently}}), kClosed, 5, StopFake,
     kLookup},
    {"printer refuses the job with a status libcups names in parentheses", false, false,
     UseFakeRefusingTheJob(0x0416),
     kNotSent + "the printer refused the request (client-error-ignored-all-notifications).", 5,
     StopFake, kRefusedJob},
};

}  // namespace

class PrintFailureTest : public Form1Fixture {
  Q_OBJECT

  QStringList Boxes() const {
    QStringList boxes;
    for (const char* name : {"PrincipalEdit", "TermEdit", "InterestEdit", "PaymentEdit",
                             "BalloonEdit", "LoanNmEdit1"}) {
      boxes << Box(name)->text() + " " + Box(name)->palette().color(QPalette::Base).name();
    }
    return boxes;
  }

  QStringList TakeFaultTexts() {
    QStringList texts;
    for (const QString& fault : TakeFaults()) texts << fault.section(QStringLiteral(": "), 1);
    return texts;
  }

 private slots:
  void initTestCase() {
    if (CupsOutput().isEmpty()) QSKIP("run under scripts/cups-private");
  }

  void aFailedPrintSaysSoAndPrintsNothing_data() {
    QTest::addColumn<int>("row");
    // The failures that wait out the press's deadline (bounded above 5 s) come first, so that
    // shards run side by side (test_shard.h) each take as few of them as can be.
    for (const bool waits : {true, false}) {
      for (const FailureCase& failure : kFailures) {
        if ((failure.withinSeconds > 5) == waits) {
          QTest::newRow(failure.name) << int(&failure - kFailures);
        }
      }
    }
  }

  void aFailedPrintSaysSoAndPrintsNothing() {
    QFETCH(int, row);
    const FailureCase& failure = kFailures[row];
    TypicalRoad();
    if (failure.printedBefore) {
      ForgetCupsOutput();
      Click("PrintLoanButton1");
      QVERIFY(WaitForPrintedOutput());
    }
    ForgetCupsOutput();
    fakeOperations.clear();
    const int completedBefore = CompletedJobs();
    const QStringList before = Boxes();
    log.clear();
    QVERIFY(failure.breakPrinting());

    // The window goes on with its events while the press waits on CUPS: its timer ticks
    // throughout, and a print pressed meanwhile is refused. Qt folds the ticks a stalled loop
    // misses into one, so what is checked is the longest time without a tick, not their count.
    QElapsedTimer clock;
    std::vector<qint64> ticks;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ticks.push_back(clock.elapsed()); });
    ticker.start(100);
    QTimer intruder;
    intruder.setSingleShot(true);
    bool intruded = false;
    connect(&intruder, &QTimer::timeout, this, [&] {
      intruded = true;
      Click("PrintAmortButton1");
    });
    if (failure.pressedMeanwhile) intruder.start(500);
    clock.start();
    Click("PrintLoanButton1");
    const qint64 elapsed = clock.elapsed();
    // The intruding press belongs to the wait: it cannot come after the fault.
    intruder.stop();
    ticker.stop();
    const QStringList faults = TakeFaultTexts();
    const bool mended = failure.mend();
    const double seconds = elapsed / 1000.0;
    qInfo("%s: %.2f s from the press to the fault box", failure.name, seconds);

    QVERIFY(mended);
    QVERIFY2(seconds < failure.withinSeconds, qPrintable(QString::number(seconds)));
    ticks.push_back(elapsed);
    qint64 longestStill = 0, since = 0;
    for (const qint64 tick : ticks) {
      longestStill = std::max(longestStill, tick - since);
      since = tick;
    }
    QVERIFY2(longestStill < kLongestStill, qPrintable(QString::number(longestStill) + " ms"));
    QCOMPARE(intruded, failure.pressedMeanwhile);
    if (failure.pressedMeanwhile) {
      QCOMPARE(faults, QStringList({"Printing in progress.", failure.fault}));
    } else {
      QCOMPARE(faults, QStringList{failure.fault});
    }
    QCOMPARE(Boxes(), before);
    QCOMPARE(fakeOperations, failure.fakeOperations);
    // Nothing was printed, not even once the scheduler answers again.
    QVERIFY(WaitForIdleScheduler());
    QVERIFY(!QFile::exists(CupsOutput()));
    QVERIFY(!QFile::exists(CupsDir() + "/other.pdf"));
    // (Deleting a queue deletes its history too.)
    QVERIFY(CompletedJobs() <= completedBefore);
  }

  // The report goes to CUPS from memory: a temporary folder that is missing, and a process that
  // may write no file at all (as on a full disk), change nothing, and nothing is left behind.
  void printsWithoutTemporaryFiles() {
    TypicalRoad();
    ForgetCupsOutput();
    const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent/loancalc-tmp");
    LimitFileSize(1);
    Click("PrintLoanButton1");
    const QStringList faults = TakeFaultTexts();
    LimitFileSize(RLIM_INFINITY);
    if (hadTmpdir) {
      qputenv("TMPDIR", tmpdir);
    } else {
      qunsetenv("TMPDIR");
    }
    QCOMPARE(faults, QStringList());
    QVERIFY(WaitForPrintedOutput());
  }

  // Once the kept printer has gone, the next press finds the new default printer and prints.
  void theNextPressAfterTheKeptPrinterWentFindsTheNewDefault() {
    TypicalRoad();
    Click("PrintLoanButton1");
    QVERIFY(WaitForPrintedOutput());
    QVERIFY(RunCupsClient("lpadmin", {"-x", kQueue}) && AddOtherDefaultQueue());
    Click("PrintLoanButton1");
    QCOMPARE(TakeFaultTexts(), QStringList{"Printer selected is not valid."});
    Click("PrintLoanButton1");
    const QString other = CupsDir() + "/other.pdf";
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(other) && clock.elapsed() < 30000) QTest::qWait(50);
    QVERIFY(QFile::exists(other));
    QVERIFY(RunCupsClient("lpadmin", {"-x", "other"}));
    QVERIFY(AddPrivatePrinter());
  }

 private:
  // What the stand-in printer gives a press that prints on it: the requests it was sent, the
  // queue each named, and the seconds from the press to the end of the job.
  struct FakePrint {
    std::vector<std::string> operations;
    std::vector<std::string> queues;
    double seconds = 0;
  };
  FakePrint PrintOnFake(const FakeCupsServer::Behaviour& behaviour) {
    TypicalRoad();
    UseFakeBehaving(behaviour)();
    QElapsedTimer clock;
    clock.start();
    Click("PrintLoanButton1");
    FakePrint print{{}, fake->Queues(), clock.elapsed() / 1000.0};
    StopFake();
    print.operations = fakeOperations;
    return print;
  }

 private slots:
  // A default printer whose name is 1,000 characters long, with blanks and letters outside
  // ASCII, is printed on, each request naming it whole.
  void printsOnADefaultWithALongName() {
    QString name;
    while (name.size() < 1000) name += QStringLiteral("Drucker Größe é ");
    name.truncate(1000);
    FakeCupsServer::Behaviour behaviour{{}, FakeCupsServer::Answer::kIpp, {}, {}};
    behaviour.name = name.toStdString();
    const FakePrint print = PrintOnFake(behaviour);
    qInfo("a 1,000-character name: %.2f s from the press to the end of the job", print.seconds);
    QCOMPARE(TakeFaultTexts().join(u'|'), QString());
    QCOMPARE(print.operations,
             (Op{"CUPS-Get-Default", "Get-Printer-Attributes", "Create-Job", "Send-Document"}));
    QCOMPARE(print.queues,
             (std::vector<std::string>{"", behaviour.name, behaviour.name, behaviour.name}));
  }

  // A printer that lists 20,000 papers (4.7 MB of attributes), on which the user saved one of
  // them: the list is asked for only to match that paper, and the report is printed. How fast the
  // list is read is printing_bench's to say, not this test's.
  void printsOnAPrinterWithTwentyThousandPapers() {
    QVERIFY(WriteUserOptions("Dest fake media=na_letter_8.5x11in\n"));
    FakeCupsServer::Behaviour behaviour{{}, FakeCupsServer::Answer::kIpp, {}, {}};
    behaviour.papers = 20000;
    const FakePrint print = PrintOnFake(behaviour);
    QVERIFY(QFile::remove(kUserOptions));
    qInfo("20,000 papers: %.2f s from the press to the end of the job", print.seconds);
    QCOMPARE(TakeFaultTexts(), QStringList());
    QCOMPARE(print.operations, (Op{"CUPS-Get-Default", "Get-Printer-Attributes",
                                   "Get-Printer-Attributes", "Create-Job", "Send-Document"}));
  }

  // The scheduler stops (as with SIGSTOP) while it takes the document: the box comes at the
  // deadline, saying the report may still print, and the job it holds is cancelled beside the
  // window once it answers again, so that none of the program's is left held in its queue.
  void aJobHeldByAFrozenSchedulerIsCancelledOnceItAnswers() {
    TypicalRoad();
    UseFake({{IPP_OP_SEND_DOCUMENT, FakeAnswer::kFreeze}})();
    QElapsedTimer clock;
    clock.start();
    Click("PrintLoanButton1");
    const double seconds = clock.elapsed() / 1000.0;
    qInfo("frozen while taking the document: %.2f s from the press to the fault box", seconds);
    QCOMPARE(TakeFaultTexts(), QStringList{kMayStillPrint});
    // The deadline, and half a second for the cancel; not the two seconds the cancel once had.
    QVERIFY2(seconds < 10 * kTestTimeFactor, qPrintable(QString::number(seconds)));
    const auto cancels = [] {
      const std::vector<std::string> answered = fake->Answered();
      return std::count(answered.begin(), answered.end(), "Cancel-Job");
    };
    QCOMPARE(cancels(), 0);
    fake->Thaw();
    QTRY_VERIFY_WITH_TIMEOUT(cancels() == 1, 30000);
    QVERIFY(QTest::qWaitFor([&] { return form->PrintIdle(); }, 10000));
    StopFake();
  }

  // A process at its limit of threads: the press ends with the reason, and once threads can be
  // had again the next press prints.
  void aPressWithoutAThreadSaysSoAndTheNextPrints() {
    ThreadLimit limit;
    if (!limit.Usable()) QSKIP("no pids control group can be made here");
    TypicalRoad();
    ForgetCupsOutput();
    QVERIFY(limit.Hold());
    Click("PrintLoanButton1");
    limit.Lift();
    const QStringList faults = TakeFaultTexts();
    QCOMPARE(faults.size(), 1);
    QVERIFY2(faults.front().startsWith(kNotSent + "the program could not start a thread for it ("),
             qPrintable(faults.front()));
    QVERIFY(!form->Printing());
    Click("PrintLoanButton1");
    QCOMPARE(TakeFaultTexts(), QStringList());
    QVERIFY(WaitForPrintedOutput());
  }

  // Enter held down on a print button: the keyboard's repeats do not print again.
  void aHeldKeyPrintsOneJob() {
    TypicalRoad();
    QWidget* button = Control("PrintLoanButton1");
    button->setFocus(Qt::TabFocusReason);
    QVERIFY(WaitForIdleScheduler());
    const int completedBefore = CompletedJobs();
    ForgetCupsOutput();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(button, &press);
    for (int repeat = 0; repeat < 10; ++repeat) {
      QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r", true);
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
      QApplication::sendEvent(button, &up);
      QApplication::sendEvent(button, &down);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(button, &release);
    WaitForPrint(form.get());
    QVERIFY(WaitForPrintedOutput());
    QCOMPARE(CompletedJobs(), completedBefore + 1);
  }
};

QTEST_MAIN(PrintFailureTest)
#include "print_failure_test.moc"
