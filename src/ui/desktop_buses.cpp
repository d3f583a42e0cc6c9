#include "ui/desktop_buses.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>
#include <chrono>
#include <future>

#include "ui/bus_probe.h"

namespace {

// How long the buses may take, all together, to answer. A bus on the same machine answers in
// well under a millisecond; one that is stopped never does.
constexpr std::chrono::seconds kBusAnswerLimit{2};

// An address libdbus cannot connect to, and says so at once, without a warning: what a bus that
// does not answer is replaced with, so that Qt and GTK start without it.
constexpr char kNoBus[] = "disabled:";

// The session bus libdbus would connect to: the one named in the environment, else the user's
// bus in XDG_RUNTIME_DIR. Without either, libdbus starts a bus of its own, which answers.
QByteArray SessionBusAddress() {
  const QByteArray named = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  if (!named.isEmpty()) return named;
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) return {};
  return "unix:path=" + (runtime + "/bus").toPercentEncoding("/");
}

// Where Qt asks for the accessibility bus, and the two questions it asks first, sent to the
// session bus with its Hello: whether a screen reader is on, and whether accessibility is.
constexpr char kAccessibilityService[] = "org.a11y.Bus";
constexpr char kAccessibilityPath[] = "/org/a11y/bus";

BusCall AccessibilityStatus(const char* property) {
  return {kAccessibilityService,
          kAccessibilityPath,
          "org.freedesktop.DBus.Properties",
          "Get",
          {"org.a11y.Status", property}};
}

QString Named(const char* what, const QByteArray& address) {
  return QStringLiteral("%1 \"%2\"").arg(QLatin1String(what), QString::fromLocal8Bit(address));
}

// What did not answer of the accessibility bus that Qt finds through the session bus: when
// org.a11y.Bus has an owner, Qt asks it whether a screen reader is on, and, when one is (or
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set), where the accessibility bus is, and connects to it.
// Empty when all that answers or is not asked.
QString SilentAccessibilityService(BusProbe& session, BusProbe::Clock::time_point deadline) {
  const std::vector<BusReply>& status = session.Replies();
  const QString silentService = QStringLiteral("the accessibility bus service (org.a11y.Bus)");
  if (!status[0].answered || !status[1].answered) return silentService;
  // An error is what the session bus says when nobody owns the service; Qt then asks nothing.
  if (status[0].error) return {};
  const bool enabled = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") ||
                       status[0].VariantBool().value_or(false) ||
                       status[1].VariantBool().value_or(false);
  if (!enabled) return {};
  const BusReply where = session
                             .Call({{kAccessibilityService,
                                     kAccessibilityPath,
                                     kAccessibilityService,
                                     "GetAddress",
                                     {}}})
                             .front();
  if (!where.answered) return silentService;
  const QByteArray address = where.String();
  if (address.isEmpty() || BusProbe(address, deadline).Reach() != BusReach::kSilent) return {};
  return Named("the accessibility bus", address);
}

}  // namespace

QString StartWithoutSilentBuses() {
  const auto deadline = BusProbe::Clock::now() + kBusAnswerLimit;
  // An accessibility bus named in the environment is the one Qt uses, without asking the session
  // bus for it; it is asked beside the session bus, within the same time.
  const QByteArray namedAccessibility = qgetenv("AT_SPI_BUS_ADDRESS");
  std::future<BusReach> namedAccessibilityReach;
  if (!namedAccessibility.isEmpty()) {
    namedAccessibilityReach = std::async(
        std::launch::async, [=] { return BusProbe(namedAccessibility, deadline).Reach(); });
  }
  QStringList silent;
  bool screenReaderLost = false;
  const QByteArray sessionAddress = SessionBusAddress();
  // The accessibility status is asked only where Qt would ask it, when no bus is named.
  std::vector<BusCall> statusCalls;
  if (namedAccessibility.isEmpty()) {
    statusCalls = {AccessibilityStatus("ScreenReaderEnabled"), AccessibilityStatus("IsEnabled")};
  }
  BusProbe session(sessionAddress, deadline, statusCalls);
  const bool sessionSilent = session.Reach() == BusReach::kSilent;
  if (sessionSilent) {
    silent.append(Named("the session bus", sessionAddress));
    qputenv("DBUS_SESSION_BUS_ADDRESS", kNoBus);
    // Qt's KDE and GNOME themes would add their own lines about the missing bus to the one the
    // program says. (Qt has read QT_LOGGING_RULES by now; the user's rules there still win.)
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.theme.dbus.warning=false"));
  }
  if (namedAccessibilityReach.valid()) {
    if (namedAccessibilityReach.get() == BusReach::kSilent) {
      silent.append(Named("the accessibility bus", namedAccessibility));
      screenReaderLost = true;
    }
  } else if (sessionSilent) {
    screenReaderLost = true;
  } else if (session.Reach() == BusReach::kAnswers) {
    const QString silentService = SilentAccessibilityService(session, deadline);
    if (!silentService.isEmpty()) {
      silent.append(silentService);
      screenReaderLost = true;
    }
  }
  if (screenReaderLost) {
    // Qt's bridge to the screen reader takes this address in place of any other and gives up
    // on it at once; GTK's (under the GTK platform theme) is not loaded at all.
    qputenv("AT_SPI_BUS_ADDRESS", kNoBus);
    qputenv("NO_AT_BRIDGE", "1");
  }
  if (silent.isEmpty()) return {};
  const bool one = silent.size() == 1;
  return silent.join(QLatin1String(" and ")) +
         QStringLiteral(" %1 answer (no reply within %2 seconds); starting without %3%4")
             .arg(one ? QLatin1String("does not") : QLatin1String("do not"))
             .arg(kBusAnswerLimit.count())
             .arg(one ? QLatin1String("it") : QLatin1String("them"))
             .arg(screenReaderLost ? QLatin1String(", so a screen reader cannot see the window")
                                   : QLatin1String());
}
