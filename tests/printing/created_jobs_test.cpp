// The ledger of the jobs the program created, against a stand-in scheduler: a job whose
// hand-over failed is cancelled once the scheduler answers again, one given up while it was
// being created is cancelled once it is, one accepted is left alone, and the program's end
// cancels every job not settled within its bound.
#include "printing/created_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/fake_cups_server.h"
#include "common/private_cups_home.h"
#include "common/time_factor.h"
#include "printing/cups_budget.h"

namespace {

using Answer = FakeCupsServer::Answer;
using Clock = std::chrono::steady_clock;

class CreatedJobsTest : public testing::Test {
 protected:
  // A job of the stand-in's, as the hand-over would have created it.
  static CupsJobAddress JobOn(const FakeCupsServer& server, int job = 7) {
    return {server.Socket(), 631, "fake", job};
  }

  static int Count(const std::vector<std::string>& operations, const std::string& operation) {
    return static_cast<int>(std::count(operations.begin(), operations.end(), operation));
  }

  // Waits, at most a minute, until the stand-in has answered a cancel.
  static bool CancelAnswered(const FakeCupsServer& server) {
    const auto end = Clock::now() + std::chrono::minutes(1);
    while (Count(server.Answered(), "Cancel-Job") == 0 && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Count(server.Answered(), "Cancel-Job") > 0;
  }

  PrivateCupsHome private_{"created-jobs-test"};
};

TEST_F(CreatedJobsTest, AJobAbandonedWhileTheSchedulerIsFrozenIsCancelledOnceItAnswers) {
  FakeCupsServer server({{{IPP_OP_CANCEL_JOB, Answer::kFreeze}}, Answer::kIpp, {}, {}});
  CreatedJobs jobs;
  const auto ticket = jobs.NewTicket();
  ASSERT_TRUE(ticket->BeginCreating());
  ASSERT_TRUE(ticket->Created(JobOn(server)));
  // Given up during the hand-over: the document may have reached the scheduler whole.
  EXPECT_TRUE(ticket->Abandon());
  EXPECT_FALSE(jobs.Settled());
  // The first try beside the window froze the stand-in; a later one, once it answers again, is
  // answered.
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Count(server.Operations(), "Cancel-Job") == 0 && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(Count(server.Operations(), "Cancel-Job"), 1);
  server.Thaw();
  EXPECT_TRUE(CancelAnswered(server));
  const auto settledBy = Clock::now() + std::chrono::seconds(10);
  while (!jobs.Settled() && Clock::now() < settledBy) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(jobs.Settled());
}

TEST_F(CreatedJobsTest, AJobGivenUpWhileBeingCreatedIsCancelledOnceItIsCreated) {
  FakeCupsServer server({{}, Answer::kIpp, {}, {}});
  CreatedJobs jobs;
  const auto ticket = jobs.NewTicket();
  ASSERT_TRUE(ticket->BeginCreating());
  // No document has gone: nothing can print.
  EXPECT_FALSE(ticket->Abandon());
  // The hand-over that comes back with the job stops there.
  EXPECT_FALSE(ticket->Created(JobOn(server)));
  EXPECT_TRUE(CancelAnswered(server));
}

TEST_F(CreatedJobsTest, AJobHandedOverWholeOrCancelledIsLeftAlone) {
  FakeCupsServer server({{}, Answer::kIpp, {}, {}});
  CreatedJobs jobs;
  for (const bool accepted : {true, false}) {
    const auto ticket = jobs.NewTicket();
    ASSERT_TRUE(ticket->BeginCreating());
    ASSERT_TRUE(ticket->Created(JobOn(server)));
    if (accepted) {
      ticket->Accepted();
    } else {
      ticket->Cancelled();
    }
    EXPECT_FALSE(ticket->Abandon());
  }
  EXPECT_TRUE(jobs.Settled());
  jobs.CancelAtExit(kCupsCancelTime);
  EXPECT_EQ(Count(server.Operations(), "Cancel-Job"), 0);
}

// The program's end: the job being handed over and the one still to be cancelled are each
// asked to be cancelled, within the bound even when the scheduler answers neither; no job is
// created afterwards.
TEST_F(CreatedJobsTest, TheEndCancelsEveryJobNotSettledWithinItsBound) {
  FakeCupsServer server({{{IPP_OP_CANCEL_JOB, Answer::kNever}}, Answer::kIpp, {}, {}});
  CreatedJobs jobs;
  const auto handingOver = jobs.NewTicket();
  const auto toCancel = jobs.NewTicket();
  ASSERT_TRUE(handingOver->BeginCreating() && toCancel->BeginCreating());
  ASSERT_TRUE(handingOver->Created(JobOn(server, 7)));
  ASSERT_TRUE(toCancel->Created(JobOn(server, 8)));
  toCancel->Abandon();
  const auto start = Clock::now();
  jobs.CancelAtExit(kCupsCancelTime);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_LT(seconds,
            std::chrono::duration<double>(kCupsCancelTime).count() + 1.0 * kTestTimeFactor);
  EXPECT_EQ(Count(server.Operations(), "Cancel-Job"), 2);
  EXPECT_FALSE(jobs.NewTicket()->BeginCreating());
}

}  // namespace
