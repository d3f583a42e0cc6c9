// The program's start and end: the floating-point mode, the window system, the window, and what
// a close during a print does.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "numtext/fp_mode.h"
#include "ui/desktop_buses.h"
#include "ui/form1.h"
#include "ui/start_trace.h"
#include "ui/window_system.h"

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
  TForm1 Form1;
  TraceStart("window built");
  TraceFirstFrame(&Form1);
  Form1.show();
  TraceStart("window shown");
  const int status = app.exec();
  if (Form1.Printing()) {
    // Closing the window ends the program at once, also while a print waits on something that
    // may never end (a stopped scheduler, a settings file on a network home that hangs): a job
    // the scheduler created and did not take whole is cancelled, so that none is left held in
    // the queue, and the print's threads are not waited for.
    Form1.CancelPrintAtExit();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
