#pragma once

#include <QByteArray>
#include <QString>

/// The window system the program is to open its window on, found before Qt is started, because
/// Qt aborts the program when its platform plugin cannot start.
struct WindowSystem {
  /// The Qt platform to use when the user names none in QT_QPA_PLATFORM; empty to leave Qt's.
  QByteArray platform;
  /// Why no window can be opened, in one line; empty when one can.
  QString fault;
};

/// Looks for a window system that answers and whose Qt platform plugin is installed: the one
/// named in QT_QPA_PLATFORM, or else the Wayland compositor of WAYLAND_DISPLAY and the X server
/// of DISPLAY, in the order Qt itself would try them.
WindowSystem ChooseWindowSystem();
