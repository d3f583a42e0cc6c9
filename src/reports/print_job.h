#pragma once

// A press's print as one job beside the window: find the printer and its paper (CUPS), lay the
// report out (Qt), hand it over (CUPS). Each step runs on a thread of its own and the next
// follows by a queued call on the window's thread, whose event loop is never run again inside a
// handler.

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "printing/created_jobs.h"
#include "printing/cups_answer.h"
#include "printing/cups_queue.h"

class PdfPrintSurface;
class Printer;

/// The print of one report at a time on the user's printer. A press while a job runs is refused
/// with "Printing in progress". The waits on CUPS of one job share one allowance (cups_budget.h)
/// counted from the press; work that hangs where no deadline reaches is given up a moment past
/// it. Every outcome ends in Finished, with the fault when there is one.
class PrintJob final : public QObject {
  Q_OBJECT

 public:
  /// Writes a report on the printer, on the thread that lays the job out.
  using Report = std::function<void(Printer&)>;

  explicit PrintJob(QObject* parent = nullptr);
  ~PrintJob() override;

  bool Running() const { return running_; }
  /// Whether nothing of the print is left beside the window: no job runs, no thread of a job
  /// that was given up still works, and no job at the scheduler waits to be cancelled.
  bool Idle() const;
  /// Starts printing report. Throws EPrinter "Printing in progress" while a job runs.
  void Start(Report report);
  /// For the program's end: no job is created at the scheduler from now on, and every job
  /// created and not handed over whole is cancelled, within a short bound. Safe from any thread.
  void CancelAtExit();

 signals:
  /// The job has ended: printed when fault is null.
  void Finished(std::exception_ptr fault);

 private:
  struct Step;
  struct Layout;
  using Clock = std::chrono::steady_clock;

  void FindPrinter();
  void LayOut(const CupsAnswer& found);
  void HandOver(QByteArray document);
  void Finish(std::exception_ptr fault);
  /// Runs work on a thread of its own and then, on this object's thread, then(true, fault); or
  /// then(false, nullptr) at giveUpAt when work has not returned by then. When no thread can be
  /// started the job finishes with that fault instead.
  void Beside(std::function<void()> work, std::optional<Clock::time_point> giveUpAt,
              std::function<void(bool returned, std::exception_ptr fault)> then);
  /// Runs a request to CUPS beside the window, with what is left of the press's allowance as its
  /// deadline, and takes the time it took off the allowance; then(answer) follows.
  void AskCups(std::function<CupsAnswer(CupsDeadline, CupsProgress*)> request,
               Clock::duration pastDeadline, std::function<void(const CupsAnswer&)> then);

  std::shared_ptr<Layout> layout_;  // the printer and its surface, shared with the layout's thread
  std::shared_ptr<Step> step_;      // the step under way
  CreatedJobs jobs_;                // every job this window's presses created at the scheduler
  std::shared_ptr<CreatedJobs::Ticket> ticket_;
  // How many steps' threads are still working, also those the window stopped waiting for.
  std::shared_ptr<std::atomic<int>> working_ = std::make_shared<std::atomic<int>>(0);
  bool running_ = false;
  Report report_;
  std::string queue_;  // the destination found at the last press; empty until one is found
  std::vector<JobOption> jobOptions_;
  Clock::duration cupsTimeLeft_{};
};
