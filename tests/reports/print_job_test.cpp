// The print job against a stand-in scheduler: its steps follow one another beside the test's
// event loop, a press while it runs is refused, a fault of the layout comes back, and the
// program's end leaves no job held in the queue: none is created once the end has begun, and
// one created and not handed over whole is cancelled.
#include "reports/print_job.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/cups_printer.h"
#include "common/fake_cups_server.h"
#include "common/private_cups_home.h"
#include "common/report_title.h"
#include "common/test_loans.h"
#include "printing/printer_faults.h"
#include "reports/printer.h"
#include "reports/printer_text_channel.h"
#include "reports/report_job.h"

namespace {

using Answer = FakeCupsServer::Answer;

// Work on the layout's thread that waits until the test lets it go.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  bool reached = false;

  void Wait() {
    std::unique_lock lock(mutex);
    reached = true;
    opened.wait(lock, [this] { return open; });
  }
  void Open() {
    {
      const std::lock_guard lock(mutex);
      open = true;
    }
    opened.notify_all();
  }
  bool Reached() {
    const std::lock_guard lock(mutex);
    return reached;
  }
};

// A report of one line, written after gate (when given) lets it go.
PrintJob::Report OneLine(std::shared_ptr<Gate> gate = nullptr) {
  return [gate](Printer& printer) {
    if (gate) gate->Wait();
    PrintReportJob(printer, [](PrinterTextChannel& channel) {
      WriteLine(channel, {QStringLiteral("one line")});
    });
  };
}

class PrintJobTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(home_.Folder().empty()); }

  // A scheduler for the job's requests; each step of the job reads CUPS_SERVER on its own thread.
  std::unique_ptr<FakeCupsServer> Serve(FakeCupsServer::Behaviour behaviour) {
    auto server = std::make_unique<FakeCupsServer>(std::move(behaviour));
    setenv("CUPS_SERVER", server->Socket().c_str(), 1);
    return server;
  }

  static bool Received(const FakeCupsServer& server, const std::string& operation) {
    const std::vector<std::string> operations = server.Operations();
    return std::find(operations.begin(), operations.end(), operation) != operations.end();
  }

  // Starts a one-line report whose layout waits at its gate; none when the layout was not reached.
  static std::shared_ptr<Gate> StartHeldInTheLayout(CupsPrinter& printer) {
    auto gate = std::make_shared<Gate>();
    printer.Job().Start(OneLine(gate));
    if (!WaitFor([&] { return gate->Reached(); })) return nullptr;
    return gate;
  }

  // Runs the test's event loop until condition holds, for at most 10 s.
  static bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 10000) QTest::qWait(10);
    return condition();
  }

  PrivateCupsHome home_{"print-job-test"};
};

TEST_F(PrintJobTest, FindsLaysOutAndHandsOverInTurn) {
  const auto server = Serve({});
  CupsPrinter printer;
  printer.Print(OneLine());
  EXPECT_EQ(server->Operations(),
            (std::vector<std::string>{"CUPS-Get-Default", "Get-Printer-Attributes", "Create-Job",
                                      "Send-Document"}));
  EXPECT_FALSE(printer.Printing());
}

TEST_F(PrintJobTest, APressWhileTheJobRunsIsRefusedAndTheJobGoesOn) {
  const auto server = Serve({});
  CupsPrinter printer;
  const auto gate = StartHeldInTheLayout(printer);
  ASSERT_TRUE(gate);
  try {
    printer.Job().Start(OneLine());
    ADD_FAILURE() << "a second job started";
  } catch (const EPrinter& fault) {
    EXPECT_EQ(fault.Message(), "Printing in progress");
  }
  gate->Open();
  printer.Wait();
  EXPECT_EQ(server->Operations(),
            (std::vector<std::string>{"CUPS-Get-Default", "Get-Printer-Attributes", "Create-Job",
                                      "Send-Document"}));
}

TEST_F(PrintJobTest, AFaultOfTheLayoutEndsTheJobWithItAndSendsNothing) {
  // 10 x 10 points: no room for two lines of the report.
  FakeCupsServer::Behaviour tiny;
  tiny.paper = {353, 353, 0, 0, 0, 0};
  const auto server = Serve(tiny);
  CupsPrinter printer;
  try {
    PrintLoanValuesReport(printer, ValuesLoan(1000, 12, 0.5, 1, 172.55), Title("t"));
    ADD_FAILURE() << "printed on paper without room";
  } catch (const EPrinter& fault) {
    EXPECT_EQ(fault.Message(), NoRoomForLines().Message());
  }
  EXPECT_EQ(server->Operations(),
            (std::vector<std::string>{"CUPS-Get-Default", "Get-Printer-Attributes"}));
  EXPECT_FALSE(printer.Printing());
}

TEST_F(PrintJobTest, AnEndDuringTheLayoutCreatesNoJob) {
  const auto server = Serve({});
  CupsPrinter printer;
  const auto gate = StartHeldInTheLayout(printer);
  ASSERT_TRUE(gate);
  printer.Job().CancelAtExit();
  gate->Open();
  EXPECT_THROW(printer.Wait(), EPrinter);
  EXPECT_EQ(server->Operations(),
            (std::vector<std::string>{"CUPS-Get-Default", "Get-Printer-Attributes"}));
}

TEST_F(PrintJobTest, AnEndDuringTheHandOverCancelsTheJobCreated) {
  FakeCupsServer::Behaviour silent;
  silent.answers = {{IPP_OP_SEND_DOCUMENT, Answer::kNever}};
  const auto server = Serve(silent);
  CupsPrinter printer;
  printer.Job().Start(OneLine());
  ASSERT_TRUE(WaitFor([&] { return Received(*server, "Send-Document"); }));
  QElapsedTimer clock;
  clock.start();
  printer.Job().CancelAtExit();
  EXPECT_LT(clock.elapsed(), 2500);
  EXPECT_TRUE(Received(*server, "Cancel-Job"));
}

}  // namespace
