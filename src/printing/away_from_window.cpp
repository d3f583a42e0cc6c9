#include "printing/away_from_window.h"

#include <QEventLoop>
#include <exception>
#include <thread>

void RunAwayFromWindow(const std::function<void()>& work) {
  QEventLoop loop;
  std::exception_ptr fault;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      fault = std::current_exception();
    }
    // Queued, so that it is handled by loop.exec() even when work ends before exec() starts.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  if (fault) std::rethrow_exception(fault);
}
