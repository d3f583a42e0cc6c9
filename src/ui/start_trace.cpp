#include "ui/start_trace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

const QByteArray kTrace = qgetenv("LOANCALC_TRACE_START");
const auto kMainBegan = std::chrono::steady_clock::now();

// The peak resident memory in kilobytes (VmHWM), as the kernel counts it.
long PeakKilobytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
  }
  return -1;
}

// Watches the window for its first paint; the frame is on its way to the screen once the paint
// event has been handled.
class FirstFrameWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    watched->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] {
      TraceStart("first frame painted");
      if (kTrace == "exit") QCoreApplication::exit(0);
      deleteLater();
    });
    return false;
  }
};

}  // namespace

void TraceStart(const char* step) {
  if (kTrace.isEmpty()) return;
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  const double cpuMs = cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6;
  const double wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kMainBegan)
          .count();
  std::fprintf(stderr, "start-trace %-28s cpu %8.2f ms  wall %8.2f ms  peak %6ld kB\n", step, cpuMs,
               wallMs, PeakKilobytes());
}

void TraceFirstFrame(QWidget* window) {
  if (kTrace.isEmpty()) return;
  window->installEventFilter(new FirstFrameWatch(window));
}
