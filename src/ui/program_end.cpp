#include "ui/program_end.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

// The two ends of the pipe by which a signal handler tells the event loop: a handler may do
// little more than write.
int signalPipe[2] = {-1, -1};

void TellTheLoop(int signal) {
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  errno = saved;
}

std::atomic<WayOut> wayOutOfQt{nullptr};
std::atomic<bool> leaving{false};
QtMessageHandler qtsOwnHandler = nullptr;

// Qt says so in these words just before it ends the process from within its event handling:
// the xcb plugin then calls exit(1), the Wayland plugin _exit.
bool DisplayBroke(const QString& message) {
  return message.startsWith(QLatin1String("The X11 connection broke")) ||
         message.startsWith(QLatin1String("The Wayland connection broke")) ||
         message.startsWith(QLatin1String("The Wayland connection experienced a fatal error"));
}

void WatchQtsMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (qtsOwnHandler) qtsOwnHandler(type, context, message);
  const WayOut wayOut = wayOutOfQt.load();
  if (wayOut && type != QtDebugMsg && type != QtInfoMsg && DisplayBroke(message)) wayOut(1);
}

void EndOfAnExitFromWithin() {
  if (leaving) return;
  if (const WayOut wayOut = wayOutOfQt.load()) wayOut(1);
}

}  // namespace

void QuitOnEndSignals() {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
  auto* notifier =
      new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char byte;
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = TellTheLoop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void EndWhenTheDisplayBreaks(WayOut wayOut) {
  wayOutOfQt = wayOut;
  qtsOwnHandler = qInstallMessageHandler(WatchQtsMessages);
  // Registered after Qt's own globals, so that it runs before their destructors.
  std::atexit(EndOfAnExitFromWithin);
}

void LeavingNormally() {
  leaving = true;
}
