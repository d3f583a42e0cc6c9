#include "ui/window_system.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace {

// The folders Qt loads its platform plugins from.
QStringList PlatformPluginFolders() {
  QStringList folders;
  const QString platformPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
  if (!platformPath.isEmpty()) folders.append(platformPath);
  const QString pluginPath = qEnvironmentVariable("QT_PLUGIN_PATH");
  for (const QString& folder : pluginPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    folders.append(folder + QLatin1String("/platforms"));
  }
  folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/platforms"));
  return folders;
}

// Whether a platform plugin for name is installed; its keys are read without loading it.
bool HasPlatformPlugin(const QString& name) {
  for (const QString& folder : PlatformPluginFolders()) {
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("*.so")}, QDir::Files)) {
      const QJsonObject meta = QPluginLoader(dir.filePath(file)).metaData();
      const QJsonArray keys =
          meta.value(QLatin1String("MetaData")).toObject().value("Keys").toArray();
      for (const QJsonValue& key : keys) {
        if (key.toString().compare(name, Qt::CaseInsensitive) == 0) return true;
      }
    }
  }
  return false;
}

// Why the Wayland compositor of WAYLAND_DISPLAY cannot be reached; empty when it answers.
QString WaylandUnreachable() {
  // A compositor that starts the program hands it a connected socket instead of a name.
  if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return {};
  const QString display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
  QString path = display;
  if (!display.startsWith(QLatin1Char('/'))) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
      return QStringLiteral(
                 "the Wayland display \"%1\" cannot be found (XDG_RUNTIME_DIR is not set)")
          .arg(display);
    }
    path = runtime + QLatin1Char('/') + display;
  }
  const QByteArray socketPath = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= qsizetype(sizeof address.sun_path)) {
    return QStringLiteral("the Wayland display path \"%1\" is too long").arg(path);
  }
  std::memcpy(address.sun_path, socketPath.constData(), socketPath.size());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return QStringLiteral("no socket for Wayland (%1)").arg(std::strerror(errno));
  const bool answered =
      ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  const int error = errno;
  ::close(socket);
  if (answered) return {};
  return QStringLiteral("the Wayland display \"%1\" does not answer (%2)")
      .arg(display, QString::fromLocal8Bit(std::strerror(error)));
}

// Why the X server of DISPLAY cannot be reached; empty when it accepts a connection. libxcb, which
// Qt's X11 plugin uses, is asked as that plugin would, authorization included.
QString XUnreachable() {
  const QByteArray display = qgetenv("DISPLAY");
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return QStringLiteral("X11 support (libxcb) is not installed");
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool answered = false;
  if (connect && hasError && disconnect) {
    void* connection = connect(display.constData(), nullptr);
    answered = hasError(connection) == 0;
    disconnect(connection);
  }
  dlclose(xcb);
  if (answered) return {};
  return QStringLiteral("the X display \"%1\" cannot be opened")
      .arg(QString::fromLocal8Bit(display));
}

// Why platform cannot show a window; empty when it can, as far as can be told before Qt starts.
QString Unusable(const QString& platform) {
  const bool wayland = platform.startsWith(QLatin1String("wayland"));
  if (!HasPlatformPlugin(platform)) {
    if (wayland)
      return QStringLiteral("Qt's Wayland platform plugin is not installed (qt6-wayland)");
    return QStringLiteral("Qt's platform plugin \"%1\" is not installed").arg(platform);
  }
  if (wayland) return WaylandUnreachable();
  if (platform == QLatin1String("xcb")) return XUnreachable();
  return {};
}

}  // namespace

WindowSystem ChooseWindowSystem() {
  QStringList candidates;
  const QString named = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (!named.isEmpty()) {
    // The user's own list, "name:options;name:options", which Qt tries in order.
    for (const QString& entry : named.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      candidates.append(entry.section(QLatin1Char(':'), 0, 0));
    }
  } else {
    const bool hasWayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                            !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
    const bool hasX = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!hasWayland && !hasX) {
      return {
          {},
          QStringLiteral("needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)")};
    }
    // Qt prefers X unless the session says it is a Wayland one.
    const bool waylandFirst = qgetenv("XDG_SESSION_TYPE") == "wayland" || !hasX;
    if (hasWayland && waylandFirst) candidates.append(QStringLiteral("wayland"));
    if (hasX) candidates.append(QStringLiteral("xcb"));
    if (hasWayland && !waylandFirst) candidates.append(QStringLiteral("wayland"));
  }
  QStringList reasons;
  for (const QString& platform : candidates) {
    const QString reason = Unusable(platform);
    if (reason.isEmpty()) return {named.isEmpty() ? platform.toLatin1() : QByteArray(), {}};
    reasons.append(reason);
  }
  return {{}, QStringLiteral("cannot open a window: ") + reasons.join(QLatin1String("; "))};
}
