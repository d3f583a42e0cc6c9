#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "numtext/fp_mode.h"
#include "ui/form1.h"

namespace {

// Without a window system Qt gives up with an abort and a core dump; say in one line what is
// missing instead. A platform named in QT_QPA_PLATFORM is the user's own choice and is trusted.
bool HasDesktopSession() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char* argv[]) {
  SetFloatingPointMode();
  if (!HasDesktopSession()) {
    std::fputs("loancalc: needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
               stderr);
    return EXIT_FAILURE;
  }
  QApplication app(argc, argv);
  // Ties the window to its .desktop file, for the icon and the name the desktop shows.
  QGuiApplication::setDesktopFileName(QStringLiteral(LOANCALC_APP_ID));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/" LOANCALC_APP_ID ".png")));
  TForm1 Form1;
  Form1.show();
  return app.exec();
}
