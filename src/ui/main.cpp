#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "numtext/fp_mode.h"
#include "ui/form1.h"
#include "ui/window_system.h"

int main(int argc, char* argv[]) {
  SetFloatingPointMode();
  // Qt aborts with a core dump when its platform plugin cannot start; say in one line instead
  // what is missing.
  const WindowSystem windowSystem = ChooseWindowSystem();
  if (!windowSystem.fault.isEmpty()) {
    std::fprintf(stderr, "loancalc: %s\n", qPrintable(windowSystem.fault));
    return EXIT_FAILURE;
  }
  if (!windowSystem.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", windowSystem.platform);
  QApplication app(argc, argv);
  // Ties the window to its .desktop file, for the icon and the name the desktop shows.
  QGuiApplication::setDesktopFileName(QStringLiteral(LOANCALC_APP_ID));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/" LOANCALC_APP_ID ".png")));
  TForm1 Form1;
  Form1.show();
  return app.exec();
}
