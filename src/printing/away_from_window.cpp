#include "printing/away_from_window.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the window and the thread doing the work share; the thread keeps it alive after the
// window has stopped waiting.
struct Shared {
  std::mutex mutex;
  QEventLoop* waiting = nullptr;  // the window's wait, while it waits
  bool ended = false;
  std::exception_ptr fault;
};

}  // namespace

bool RunAwayFromWindow(std::function<void()> work, std::chrono::steady_clock::time_point giveUpAt) {
  const auto shared = std::make_shared<Shared>();
  QEventLoop loop;
  shared->waiting = &loop;
  std::thread([shared, work = std::move(work)] {
    std::exception_ptr fault;
    try {
      work();
    } catch (...) {
      fault = std::current_exception();
    }
    const std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->fault = fault;
    // Queued, so that it is handled by loop.exec() even when work ends before exec() starts.
    if (shared->waiting) {
      QMetaObject::invokeMethod(shared->waiting, &QEventLoop::quit, Qt::QueuedConnection);
    }
  }).detach();

  QTimer giveUp;
  giveUp.setSingleShot(true);
  // A coarse timer may fire up to 5% early, before the time that was set.
  giveUp.setTimerType(Qt::PreciseTimer);
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(giveUpAt - std::chrono::steady_clock::now());
  QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
  giveUp.start(std::max(wait, std::chrono::milliseconds(0)));
  loop.exec();
  const bool givenUp = !giveUp.isActive();

  const std::lock_guard lock(shared->mutex);
  shared->waiting = nullptr;
  if (shared->ended) {
    if (shared->fault) std::rethrow_exception(shared->fault);
    return true;
  }
  if (!givenUp) {
    // The loop was ended by the application quitting: the window was closed while the work
    // waited on something that may never end. Returning would leave the program waiting for it
    // with no window; it ends here, with the status that closing the window gives.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
  }
  return false;
}
