#pragma once

// The jobs the program has created at the scheduler, each known from its creation until the
// scheduler has its document whole or has cancelled it, so that no job of the program's is left
// held in the queue: not when a hand-over fails, not when the scheduler stops answering for a
// while, not when the program ends.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "printing/cups_answer.h"

/// Where a job lives: the scheduler it was created on (as libcups names it, with its port), the
/// queue and the job's number.
struct CupsJobAddress {
  std::string server;
  int port = 0;
  std::string queue;
  int job = 0;
};

/// How the scheduler answered a request to cancel a job.
enum class CancelOutcome {
  kCancelled,  // the job is gone: cancelled now, or finished or cancelled before
  kRefused,    // the scheduler will not cancel it (the user may not, for one)
  kUnanswered  // no answer by the deadline: the scheduler may be stopped, gone or far
};

/// Asks the scheduler the job was created on to cancel it, on this thread, by the deadline.
CancelOutcome CancelCupsJob(const CupsJobAddress& address, CupsDeadline deadline);

/// Every job the program created and has not seen settled. A job that could not be cancelled
/// when its hand-over failed is cancelled beside the window, tried again and again (less often
/// as time goes on) until the scheduler answers; at the program's end each job still unsettled
/// is tried once more within a bound.
class CreatedJobs {
 public:
  class Ticket;

  CreatedJobs();
  /// Stops cancelling beside the window, waiting at most for one try under way.
  ~CreatedJobs();
  CreatedJobs(const CreatedJobs&) = delete;
  CreatedJobs& operator=(const CreatedJobs&) = delete;

  /// A ticket for one hand-over's job.
  std::shared_ptr<Ticket> NewTicket();
  /// For the program's end: no job is created from now on; a job being created is waited for,
  /// and every job not settled is cancelled, all within bound.
  void CancelAtExit(std::chrono::steady_clock::duration bound);
  /// Whether no job is waiting to be cancelled and no try is under way.
  bool Settled() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

/// One hand-over's hold on the job it creates, shared by the hand-over's thread and the window.
class CreatedJobs::Ticket {
 public:
  /// Called by the hand-over before it asks for a job: false when the program is ending.
  bool BeginCreating();
  /// Called by the hand-over with the job created (job 0 for none): false when the program
  /// began ending, or the window gave the hand-over up, meanwhile; the hand-over then stops and
  /// the job is cancelled by the ledger.
  bool Created(const CupsJobAddress& job);
  /// Called by the hand-over once the scheduler has the whole document.
  void Accepted();
  /// Called once the scheduler has confirmed cancelling the job.
  void Cancelled();
  /// The hand-over failed or was given up: a job created and not accepted whole is cancelled
  /// beside the window. Returns whether there is such a job, which may then still print.
  bool Abandon();

 private:
  friend class CreatedJobs;
  explicit Ticket(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
  int number_ = 0;  // the ticket's place in the ledger, from BeginCreating on
};
