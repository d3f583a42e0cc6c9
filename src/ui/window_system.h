#pragma once

// The start-up check of the window system: a display that answers, or one line saying why none
// does.

#include <QByteArray>
#include <QString>
#include <memory>

/// The window system the program is to open its window on, found before Qt is started, because
/// Qt aborts the program when its platform plugin cannot start.
struct WindowSystem {
  /// What to set QT_QPA_PLATFORM to: the one platform that answered, with the arguments the
  /// user gave it, so that Qt tries no other; empty when no window can be opened.
  QByteArray platform;
  /// Why no window can be opened, in one line; empty when one can.
  QString fault;
  /// The check's own connection to the display, to be kept open until Qt has made its own: an
  /// X server resets when its last client leaves, and refuses connections while it does.
  std::shared_ptr<void> connection;
};

/// Looks for a window system that answers and whose Qt platform plugin is installed: the first
/// of the list in QT_QPA_PLATFORM that does, or else the Wayland compositor of WAYLAND_DISPLAY
/// and the X server of DISPLAY, in the order Qt itself would try them.
WindowSystem ChooseWindowSystem();
