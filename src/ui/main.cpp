// The program's start and end: the floating-point mode, the window system, the window, and the
// one way out of the process.

#include <unistd.h>
#include <QApplication>
#include <QIcon>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "numtext/fp_mode.h"
#include "ui/desktop_buses.h"
#include "ui/form1.h"
#include "ui/program_end.h"
#include "ui/start_trace.h"
#include "ui/window_system.h"

namespace {

TForm1* window = nullptr;

// The way out of the process wherever the program ends with work of its own beside the window
// (a print waiting on something that may never end: a stopped scheduler, a settings file on a
// network home that hangs) or with the world gone under it (the display): every job the
// scheduler created for a print and did not take whole is cancelled, within a short bound, so
// that none is left held in the queue; then the process ends without running destructors under
// the print's threads, which may still be working. Called from any thread, once.
[[noreturn]] void LeaveProgram(int status) {
  static std::atomic_flag leaving = ATOMIC_FLAG_INIT;
  if (leaving.test_and_set()) {
    // Another thread is on its way out already.
    for (;;) pause();
  }
  if (window) window->CancelPrintAtExit();
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

int main(int argc, char* argv[]) {
  TraceStart("main");
  SetFloatingPointMode();
  // Qt aborts with a core dump when its platform plugin cannot start; say in one line instead
  // what is missing.
  WindowSystem windowSystem = ChooseWindowSystem();
  if (!windowSystem.fault.isEmpty()) {
    std::fprintf(stderr, "loancalc: %s\n", qPrintable(windowSystem.fault));
    return EXIT_FAILURE;
  }
  TraceStart("window system checked");
  if (!windowSystem.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", windowSystem.platform);
  // Qt and GTK would wait for ever on a bus that takes the connection and never answers; the
  // window starts without it instead, and says so.
  const QString withoutBuses = StartWithoutSilentBuses();
  if (!withoutBuses.isEmpty()) std::fprintf(stderr, "loancalc: %s\n", qPrintable(withoutBuses));
  TraceStart("desktop buses checked");
  QApplication app(argc, argv);
  TraceStart("Qt application made");
  // Qt has its own connection to the display now.
  windowSystem.connection.reset();
  // Ties the window to its .desktop file, for the icon and the name the desktop shows.
  QGuiApplication::setDesktopFileName(QStringLiteral(LOANCALC_APP_ID));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/" LOANCALC_APP_ID ".png")));
  QuitOnEndSignals();
  TForm1 Form1;
  window = &Form1;
  EndWhenTheDisplayBreaks(LeaveProgram);
  TraceStart("window built");
  TraceFirstFrame(&Form1);
  Form1.show();
  TraceStart("window shown");
  const int status = app.exec();
  if (!Form1.PrintIdle()) LeaveProgram(status);
  // Nothing works beside the window: the program ends as any other, its destructors run.
  LeavingNormally();
  return status;
}
