#include "reports/print_job.h"

#include <QLocale>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "printing/cups_budget.h"
#include "printing/printer_faults.h"
#include "reports/pdf_print_surface.h"
#include "reports/printer.h"

namespace {

// The paper for a printer that names none, such as a raw queue, which hands the document on as
// it is: the one of the user's locale, Letter where US measures are used and A4 elsewhere, with
// no margins, as Qt's printing laid such a queue's jobs out.
CupsPaper LocalePaper() {
  if (QLocale::system().measurementSystem() == QLocale::ImperialUSSystem) {
    return {"na_letter_8.5x11in", 21590, 27940, 0, 0, 0, 0};
  }
  return {"iso_a4_210x297mm", 21000, 29700, 0, 0, 0, 0};
}

}  // namespace

// One step's work beside the window; settled once its result has been posted to the window, or
// once the window stopped waiting for it. The thread keeps it alive after the window has gone on.
struct PrintJob::Step {
  std::mutex mutex;
  bool settled = false;
};

// The printer the reports draw on and its PDF surface, kept for the life of the program (the
// printer's font carries over from one job to the next); used by one layout's thread at a time.
struct PrintJob::Layout {
  Layout() : surface(new PdfPrintSurface), printer(std::unique_ptr<PrintSurface>(surface)) {}
  PdfPrintSurface* surface;
  Printer printer;
};

PrintJob::PrintJob(QObject* parent) : QObject(parent), layout_(std::make_shared<Layout>()) {}

PrintJob::~PrintJob() {
  // Nothing a step's thread ends with after this reaches this object.
  if (step_) {
    const std::lock_guard lock(step_->mutex);
    step_->settled = true;
  }
}

void PrintJob::Start(Report report) {
  if (running_) throw EPrinter(kPrintingInProgress);
  running_ = true;
  report_ = std::move(report);
  // One allowance of waiting on CUPS for the press, shared by finding the printer and handing
  // the report over; the program's own work of laying the report out is not counted.
  cupsTimeLeft_ = kCupsAnswerTime;
  ticket_ = jobs_.NewTicket();
  FindPrinter();
}

bool PrintJob::Idle() const {
  return !running_ && *working_ == 0 && jobs_.Settled();
}

void PrintJob::CancelAtExit() {
  jobs_.CancelAtExit(kCupsCancelTime);
}

void PrintJob::FindPrinter() {
  const std::string kept = queue_;
  AskCups(
      [kept, fallback = LocalePaper()](CupsDeadline deadline, CupsProgress* progress) {
        return FindCupsQueue(kept, deadline, progress, fallback);
      },
      {},
      [this](const CupsAnswer& found) {
        if (found.outcome != CupsAnswer::kDone) {
          // The printer kept from an earlier press has gone: the next press looks for the default.
          if (found.outcome == CupsAnswer::kNotFound && found.keptQueue) queue_.clear();
          Finish(std::make_exception_ptr(PrinterFault(found, CupsStep::kFinding)));
          return;
        }
        LayOut(found);
      });
}

void PrintJob::LayOut(const CupsAnswer& found) {
  try {
    layout_->surface->SetPaper(*found.paper);
  } catch (...) {
    Finish(std::current_exception());
    return;
  }
  // The printer is looked up anew at every press: the user may have saved another paper or
  // options meanwhile.
  queue_ = found.queue;
  jobOptions_ = found.jobOptions;
  const auto document = std::make_shared<QByteArray>();
  Beside(
      [layout = layout_, report = report_, document] {
        report(layout->printer);
        *document = layout->surface->TakeDocument();
      },
      std::nullopt,
      [this, document](bool, std::exception_ptr fault) {
        if (fault) {
          Finish(fault);
        } else {
          HandOver(*document);
        }
      });
}

void PrintJob::HandOver(QByteArray document) {
  AskCups(
      [queue = queue_, options = jobOptions_, pdf = std::move(document), ticket = ticket_](
          CupsDeadline deadline, CupsProgress* progress) {
        const std::string_view bytes(pdf.constData(), static_cast<std::size_t>(pdf.size()));
        return SubmitCupsJob(queue, bytes, options, deadline, progress, ticket.get());
      },
      kCupsCancelGrace,
      [this](const CupsAnswer& sent) {
        Finish(sent.outcome == CupsAnswer::kDone
                   ? nullptr
                   : std::make_exception_ptr(PrinterFault(sent, CupsStep::kHandingOver)));
      });
}

void PrintJob::Finish(std::exception_ptr fault) {
  running_ = false;
  report_ = nullptr;
  emit Finished(std::move(fault));
}

void PrintJob::AskCups(std::function<CupsAnswer(CupsDeadline, CupsProgress*)> request,
                       Clock::duration pastDeadline, std::function<void(const CupsAnswer&)> then) {
  const auto start = Clock::now();
  const CupsDeadline deadline = start + cupsTimeLeft_;
  // Owned by the work, which may outlive the wait when it hangs where no deadline reaches.
  const auto progress = std::make_shared<CupsProgress>();
  const auto answer = std::make_shared<CupsAnswer>();
  Beside([=, request = std::move(request)] { *answer = request(deadline, progress.get()); },
         deadline + pastDeadline + kWorkEndsAfterDeadline,
         [=, this, then = std::move(then)](bool returned, std::exception_ptr fault) {
           cupsTimeLeft_ -= std::min(cupsTimeLeft_, Clock::now() - start);
           if (fault) {
             Finish(fault);
           } else if (returned) {
             then(*answer);
           } else {
             // A job the given-up work created is cancelled beside the window from now on.
             CupsAnswer abandoned = progress->Abandoned();
             abandoned.mayStillPrint = ticket_->Abandon();
             then(abandoned);
           }
         });
}

void PrintJob::Beside(std::function<void()> work, std::optional<Clock::time_point> giveUpAt,
                      std::function<void(bool returned, std::exception_ptr fault)> then) {
  const auto step = std::make_shared<Step>();
  step_ = step;
  const auto next = std::make_shared<decltype(then)>(std::move(then));
  ++*working_;
  try {
    std::thread([this, step, next, working = working_, work = std::move(work)] {
      std::exception_ptr fault;
      try {
        work();
      } catch (const std::system_error& error) {
        // Where a step starts a thread of its own (the watch on a connection's deadline), the
        // thread that could not be started is the reason.
        fault = error.code() == std::errc::resource_unavailable_try_again
                    ? std::make_exception_ptr(ThreadNotStarted(error.what()))
                    : std::current_exception();
      } catch (...) {
        fault = std::current_exception();
      }
      {
        const std::lock_guard lock(step->mutex);
        if (!step->settled) {
          step->settled = true;
          QMetaObject::invokeMethod(
              this, [next, fault] { (*next)(true, fault); }, Qt::QueuedConnection);
        }
      }
      --*working;
    }).detach();
  } catch (const std::system_error& error) {
    // The process may have no room for another thread now (its limits, or memory): this press
    // ends with the reason, and the next one tries again.
    --*working_;
    step->settled = true;
    Finish(std::make_exception_ptr(ThreadNotStarted(error.what())));
    return;
  }
  if (!giveUpAt) return;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*giveUpAt - Clock::now());
  // A coarse timer may fire up to 5% early, before the time that was set.
  QTimer::singleShot(std::max(wait, std::chrono::milliseconds(0)), Qt::PreciseTimer, this,
                     [step, next] {
                       {
                         const std::lock_guard lock(step->mutex);
                         if (step->settled) return;
                         step->settled = true;
                       }
                       (*next)(false, nullptr);
                     });
}
