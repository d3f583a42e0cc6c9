#include "ui/window_system.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// How long a display may take to answer the first request before the program gives up on it.
// A local compositor or X server answers in milliseconds; a stopped one never does.
constexpr std::chrono::seconds kAnswerLimit{5};

// How long an X server that refuses the connection is tried again: one that resets, because its
// last other client has just left, takes connections again some milliseconds later.
constexpr std::chrono::seconds kResetAllowance{1};
constexpr std::chrono::milliseconds kRetryPause{20};

// What the check of a display found: why it cannot show a window (empty when it can), and the
// connection the check keeps open.
struct ProbeAnswer {
  QString fault;
  std::shared_ptr<void> connection;
};

// Runs probe on a thread of its own and waits for its answer until kAnswerLimit has passed,
// because a display that accepts the connection and then says nothing would keep the program
// waiting for ever. A probe still waiting then is left behind, blocked on its socket; it holds
// nothing the rest of the program uses.
ProbeAnswer AnswerWithinLimit(std::function<ProbeAnswer()> probe, const QString& silent) {
  auto answer = std::make_shared<std::promise<ProbeAnswer>>();
  std::future<ProbeAnswer> answered = answer->get_future();
  std::thread([answer, probe = std::move(probe)] { answer->set_value(probe()); }).detach();
  if (answered.wait_for(kAnswerLimit) == std::future_status::timeout) {
    return {silent + QStringLiteral(" does not answer (no reply within %1 seconds)")
                         .arg(kAnswerLimit.count()),
            {}};
  }
  return answered.get();
}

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

// Whether a platform plugin for name is installed. Qt's own plugins are files named after their
// key (libqxcb.so, libqwayland-generic.so), found without reading any; only for another name are
// the keys of every plugin read, without loading it, which costs milliseconds and a megabyte or
// two at every start.
bool HasPlatformPlugin(const QString& name) {
  const QStringList folders = PlatformPluginFolders();
  for (const QString& folder : folders) {
    for (const QString& file : {QStringLiteral("libq%1.so"), QStringLiteral("libq%1-generic.so")}) {
      if (QFileInfo::exists(folder + QLatin1Char('/') + file.arg(name))) return true;
    }
  }
  for (const QString& folder : folders) {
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

// Where the Wayland compositor of WAYLAND_DISPLAY listens, or why that cannot be told.
struct WaylandAddress {
  QString display;
  sockaddr_un address{};
  QString fault;
};

WaylandAddress FindWaylandAddress() {
  WaylandAddress found;
  found.display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
  QString path = found.display;
  if (!path.startsWith(QLatin1Char('/'))) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
      found.fault =
          QStringLiteral("the Wayland display \"%1\" cannot be found (XDG_RUNTIME_DIR is not set)")
              .arg(found.display);
      return found;
    }
    path = runtime + QLatin1Char('/') + found.display;
  }
  const QByteArray socketPath = QFile::encodeName(path);
  if (socketPath.size() >= qsizetype(sizeof found.address.sun_path)) {
    found.fault = QStringLiteral("the Wayland display path \"%1\" is too long").arg(path);
    return found;
  }
  found.address.sun_family = AF_UNIX;
  std::memcpy(found.address.sun_path, socketPath.constData(), socketPath.size());
  return found;
}

// Why the compositor at address does not answer; empty when it does. Connecting is not enough,
// since a stopped compositor's socket still accepts connections: the compositor must answer a
// wl_display.sync request, the round trip Qt makes first.
QString WaylandSilence(const WaylandAddress& where) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return QStringLiteral("no socket for Wayland (%1)").arg(std::strerror(errno));
  QString fault;
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&where.address), sizeof where.address) !=
      0) {
    fault = QStringLiteral("the Wayland display \"%1\" does not answer (%2)")
                .arg(where.display, QString::fromLocal8Bit(std::strerror(errno)));
  } else {
    // wl_display (object 1), request 0 (sync), 12 bytes long, new callback object 2.
    const std::uint32_t sync[] = {1, 12u << 16, 2};
    char reply[64];
    if (::send(socket, sync, sizeof sync, MSG_NOSIGNAL) != ssize_t(sizeof sync) ||
        ::recv(socket, reply, sizeof reply, 0) <= 0) {
      fault = QStringLiteral("the Wayland display \"%1\" closed the connection").arg(where.display);
    }
  }
  ::close(socket);
  return fault;
}

// Why the Wayland compositor of WAYLAND_DISPLAY cannot be reached; empty when it answers.
ProbeAnswer WaylandUnreachable() {
  // A compositor that starts the program hands it a connected socket instead of a name.
  if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) return {};
  const WaylandAddress where = FindWaylandAddress();
  if (!where.fault.isEmpty()) return {where.fault, {}};
  return AnswerWithinLimit(
      [where] {
        return ProbeAnswer{WaylandSilence(where), {}};
      },
      QStringLiteral("the Wayland display \"%1\"").arg(where.display));
}

// Why the X server of DISPLAY cannot be reached; empty when it accepts a connection, which is then
// kept. libxcb, which Qt's X11 plugin uses, is asked as that plugin would, authorization included.
ProbeAnswer XUnreachable() {
  const QByteArray display = qgetenv("DISPLAY");
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return {QStringLiteral("X11 support (libxcb) is not installed"), {}};
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  if (!connect || !hasError || !disconnect) {
    dlclose(xcb);
    return {QStringLiteral("X11 support (libxcb) is not usable"), {}};
  }
  const QString name = QStringLiteral("the X display \"%1\"").arg(QString::fromLocal8Bit(display));
  // xcb_connect waits for the server's reply to its set-up request without a bound.
  return AnswerWithinLimit(
      [=]() -> ProbeAnswer {
        const auto giveUp = std::chrono::steady_clock::now() + kResetAllowance;
        for (;;) {
          void* connection = connect(display.constData(), nullptr);
          if (hasError(connection) == 0) {
            return {{}, std::shared_ptr<void>(connection, [=](void* open) {
                      disconnect(open);
                      dlclose(xcb);
                    })};
          }
          disconnect(connection);
          if (std::chrono::steady_clock::now() >= giveUp) break;
          std::this_thread::sleep_for(kRetryPause);
        }
        dlclose(xcb);
        return {name + QStringLiteral(" cannot be opened"), {}};
      },
      name);
}

// Why platform cannot show a window; empty when it can, as far as can be told before Qt starts.
ProbeAnswer Unusable(const QString& platform) {
  const bool wayland = platform.startsWith(QLatin1String("wayland"));
  if (!HasPlatformPlugin(platform)) {
    if (wayland)
      return {QStringLiteral("Qt's Wayland platform plugin is not installed (qt6-wayland)"), {}};
    return {QStringLiteral("Qt's platform plugin \"%1\" is not installed").arg(platform), {}};
  }
  if (wayland) return WaylandUnreachable();
  if (platform == QLatin1String("xcb")) return XUnreachable();
  return {};
}

}  // namespace

WindowSystem ChooseWindowSystem() {
  // Each platform to try, with the entry that hands it to Qt.
  struct Candidate {
    QString platform;
    QString entry;
  };
  std::vector<Candidate> candidates;
  const QString named = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (!named.isEmpty()) {
    // The user's own list, "name:argument:argument;name...", tried in its order. Qt would try
    // the next entry only when a plugin fails to start, not when its display hangs, so it is
    // handed the one entry that answered, its arguments kept. Qt takes the name in any case.
    for (const QString& entry : named.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString platform = entry.section(QLatin1Char(':'), 0, 0).toLower();
      if (!platform.isEmpty()) candidates.push_back({platform, entry});
    }
  } else {
    const bool hasWayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                            !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
    const bool hasX = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!hasWayland && !hasX) {
      return {
          {},
          QStringLiteral("needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)"),
          {}};
    }
    // Qt prefers X unless the session says it is a Wayland one.
    const bool waylandFirst = qgetenv("XDG_SESSION_TYPE") == "wayland" || !hasX;
    const Candidate wayland{QStringLiteral("wayland"), QStringLiteral("wayland")};
    if (hasWayland && waylandFirst) candidates.push_back(wayland);
    if (hasX) candidates.push_back({QStringLiteral("xcb"), QStringLiteral("xcb")});
    if (hasWayland && !waylandFirst) candidates.push_back(wayland);
  }
  QStringList reasons;
  for (const Candidate& candidate : candidates) {
    ProbeAnswer answer = Unusable(candidate.platform);
    if (answer.fault.isEmpty()) {
      return {candidate.entry.toLocal8Bit(), {}, std::move(answer.connection)};
    }
    reasons.append(answer.fault);
  }
  return {{}, QStringLiteral("cannot open a window: ") + reasons.join(QLatin1String("; ")), {}};
}
