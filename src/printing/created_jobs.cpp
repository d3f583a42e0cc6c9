#include "printing/created_jobs.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <thread>
#include <utility>

#include "printing/cups_budget.h"
#include "printing/cups_connection.h"
#include "printing/cups_library.h"
#include "printing/cups_request.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the ledger waits before it tries a cancel again: the scheduler that did not answer
// is given a moment, then longer and longer, so that one that has gone for good costs little.
constexpr std::chrono::seconds kFirstRetry{1};
constexpr std::chrono::seconds kLongestRetry{30};

}  // namespace

CancelOutcome CancelCupsJob(const CupsJobAddress& address, CupsDeadline deadline) {
  // libcups keeps its server for each thread: this thread asks the scheduler the job is on,
  // whatever CUPS_SERVER says by now.
  Cups().cupsSetServer(address.server.c_str());
  Cups().ippSetPort(address.port);
  Connection connection(deadline, nullptr);
  if (!connection.Http()) return CancelOutcome::kUnanswered;
  CupsRequest request(IPP_OP_CANCEL_JOB, address.queue);
  request.Add(Cups().ippAddInteger(request.Get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id",
                                   address.job));
  ipp_t* made = request.Take();
  if (!made) return CancelOutcome::kUnanswered;
  const Reply reply = connection.Ask(made, ("/printers/" + address.queue).c_str());
  if (!reply.ipp) return CancelOutcome::kUnanswered;
  if (reply.Succeeded() || reply.NotFound()) return CancelOutcome::kCancelled;
  // A job that has already ended, printed, cancelled or aborted, cannot be cancelled: it is
  // gone from the queue all the same.
  if (Cups().ippGetStatusCode(reply.ipp.get()) == IPP_STATUS_ERROR_NOT_POSSIBLE) {
    return CancelOutcome::kCancelled;
  }
  return CancelOutcome::kRefused;
}

// The jobs of every ticket, shared by the tickets, the ledger and the threads that cancel.
struct CreatedJobs::State {
  // Where a ticket's job stands.
  enum Phase {
    kCreating,     // asked for; its number is not known yet
    kGivenUp,      // asked for, and the window gave the hand-over up meanwhile
    kHandingOver,  // created; the document is on its way
    kToCancel,     // created and not handed over whole: to be cancelled
  };
  struct Job {
    Phase phase = kCreating;
    CupsJobAddress address;
  };

  mutable std::mutex mutex;
  std::condition_variable changed;
  std::map<int, Job> jobs;  // by ticket; a ticket whose job is settled has none
  int tickets = 0;
  bool ending = false;    // the program is ending: no job is created from now on
  bool stopping = false;  // the ledger has gone: the canceller stops
  bool trying = false;    // the canceller is asking the scheduler now
  bool cancellerStarted = false;

  // Called with the mutex held, when a job has come to be cancelled.
  void StartCanceller(const std::shared_ptr<State>& self);
  void Cancel(std::unique_lock<std::mutex>& lock);
};

void CreatedJobs::State::StartCanceller(const std::shared_ptr<State>& self) {
  changed.notify_all();
  if (cancellerStarted) return;
  try {
    std::thread([self] {
      std::unique_lock lock(self->mutex);
      self->Cancel(lock);
    }).detach();
    cancellerStarted = true;
  } catch (const std::system_error&) {
    // No thread to be had now: the next job to cancel tries again, and the program's end does.
  }
}

// The canceller's loop: every job to cancel is tried, then again after a wait that grows
// while the scheduler does not answer.
void CreatedJobs::State::Cancel(std::unique_lock<std::mutex>& lock) {
  auto wait = kFirstRetry;
  while (!stopping && !ending) {
    const auto due = [this] {
      return std::any_of(jobs.begin(), jobs.end(),
                         [](const auto& job) { return job.second.phase == kToCancel; });
    };
    changed.wait(lock, [&] { return stopping || ending || due(); });
    // A job has just failed to be cancelled, or not been tried: the scheduler is given time.
    if (changed.wait_for(lock, wait, [this] { return stopping || ending; })) break;
    std::vector<std::pair<int, CupsJobAddress>> tries;
    for (const auto& [ticket, job] : jobs) {
      if (job.phase == kToCancel) tries.emplace_back(ticket, job.address);
    }
    bool answered = true;
    trying = true;
    for (const auto& [ticket, address] : tries) {
      lock.unlock();
      const CancelOutcome outcome = CancelCupsJob(address, Clock::now() + kCupsCancelTime);
      lock.lock();
      if (outcome == CancelOutcome::kUnanswered) {
        answered = false;
      } else {
        jobs.erase(ticket);
      }
    }
    trying = false;
    changed.notify_all();
    wait = answered ? kFirstRetry : std::min<std::chrono::seconds>(wait * 2, kLongestRetry);
  }
  cancellerStarted = false;
}

CreatedJobs::CreatedJobs() : state_(std::make_shared<State>()) {}

CreatedJobs::~CreatedJobs() {
  const std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->changed.notify_all();
}

std::shared_ptr<CreatedJobs::Ticket> CreatedJobs::NewTicket() {
  return std::shared_ptr<Ticket>(new Ticket(state_));
}

bool CreatedJobs::Settled() const {
  const std::lock_guard lock(state_->mutex);
  return state_->jobs.empty() && !state_->trying;
}

void CreatedJobs::CancelAtExit(std::chrono::steady_clock::duration bound) {
  const CupsDeadline deadline = Clock::now() + bound;
  const std::shared_ptr<State> state = state_;
  std::unique_lock lock(state->mutex);
  state->ending = true;
  state->changed.notify_all();
  // A job asked for and not answered yet may be created any moment: its number is waited for.
  state->changed.wait_until(lock, deadline, [&] {
    return std::none_of(state->jobs.begin(), state->jobs.end(),
                        [](const auto& job) { return job.second.phase == State::kCreating; });
  });
  std::vector<CupsJobAddress> cancels;
  for (const auto& [ticket, job] : state->jobs) {
    if (job.phase == State::kHandingOver || job.phase == State::kToCancel) {
      cancels.push_back(job.address);
    }
  }
  if (cancels.empty()) return;
  // Each on a thread of its own, side by side: a cancel can hang where no deadline reaches (a
  // name lookup), and the program's end waits for them only until the bound.
  auto left = std::make_shared<std::size_t>(cancels.size());
  for (const CupsJobAddress& address : cancels) {
    try {
      std::thread([state, address, deadline, left] {
        CancelCupsJob(address, deadline);
        const std::lock_guard lock(state->mutex);
        --*left;
        state->changed.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      // No thread to be had: this one is tried here, bounded where libcups lets it be.
      lock.unlock();
      CancelCupsJob(address, deadline);
      lock.lock();
      --*left;
    }
  }
  state->changed.wait_until(lock, deadline, [&] { return *left == 0; });
}

bool CreatedJobs::Ticket::BeginCreating() {
  const std::lock_guard lock(state_->mutex);
  if (state_->ending) return false;
  number_ = ++state_->tickets;
  state_->jobs[number_] = {};
  return true;
}

bool CreatedJobs::Ticket::Created(const CupsJobAddress& address) {
  const std::lock_guard lock(state_->mutex);
  State::Job& job = state_->jobs[number_];
  job.address = address;
  state_->changed.notify_all();
  if (address.job == 0) {
    const bool goOn = job.phase == State::kCreating && !state_->ending;
    state_->jobs.erase(number_);
    return goOn;
  }
  if (job.phase == State::kGivenUp) {
    job.phase = State::kToCancel;
    state_->StartCanceller(state_);
    return false;
  }
  job.phase = State::kHandingOver;
  // The program's end cancels it.
  return !state_->ending;
}

void CreatedJobs::Ticket::Accepted() {
  const std::lock_guard lock(state_->mutex);
  const auto job = state_->jobs.find(number_);
  // A job whose hand-over the window gave up stays to be cancelled: the user was told it was
  // not printed.
  if (job != state_->jobs.end() && job->second.phase == State::kHandingOver) {
    state_->jobs.erase(job);
  }
}

void CreatedJobs::Ticket::Cancelled() {
  const std::lock_guard lock(state_->mutex);
  state_->jobs.erase(number_);
  state_->changed.notify_all();
}

bool CreatedJobs::Ticket::Abandon() {
  const std::lock_guard lock(state_->mutex);
  const auto job = state_->jobs.find(number_);
  if (job == state_->jobs.end()) return false;
  switch (job->second.phase) {
    case State::kCreating:
      // No document has gone yet; once the job's number comes it is cancelled.
      job->second.phase = State::kGivenUp;
      return false;
    case State::kHandingOver:
      job->second.phase = State::kToCancel;
      state_->StartCanceller(state_);
      return true;
    case State::kToCancel:
      return true;
    case State::kGivenUp:
      return false;
  }
  return false;
}
