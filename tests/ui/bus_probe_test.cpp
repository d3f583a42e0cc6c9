// The start-up's bus probe against a dbus-daemon of the test's own, listening at a path with a
// blank in it and at an abstract name: every kind of address it reads, a bus stopped so that it
// takes connections and never answers, and calls sent with the Hello in one write.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>

#include "common/run_tool.h"
#include "ui/bus_probe.h"

Q_DECLARE_METATYPE(BusReach)

namespace {

using namespace std::chrono_literals;

BusProbe::Clock::time_point InTwoSeconds() {
  return BusProbe::Clock::now() + 2s;
}

}  // namespace

class BusProbeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(folder_.isValid());
    QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("with blank")));
    path_ = folder_.path().toUtf8() + "/with%20blank/bus";
    abstract_ = "loancalc-bus-probe-test-" + QByteArray::number(QCoreApplication::applicationPid());
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type>\n<listen>unix:path=" +
        path_ + "</listen>\n<listen>unix:abstract=" + abstract_ +
        "</listen>\n<auth>EXTERNAL</auth>\n"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
        "</policy></busconfig>\n");
    file.close();
    // Started through RunTool (posix_spawn), as the tests start every program, and left in the
    // background by its own fork; its last line is its process id, by which it is stopped.
    const ToolRun run = RunTool(QStringLiteral("dbus-daemon"),
                                {QStringLiteral("--fork"), QStringLiteral("--nopidfile"),
                                 QStringLiteral("--print-address=1"),
                                 QStringLiteral("--print-pid=1"),
                                 QStringLiteral("--config-file=") + config},
                                10000);
    QVERIFY2(run.Succeeded(), run.errors.constData());
    const QList<QByteArray> lines = run.output.trimmed().split('\n');
    bool isNumber = false;
    busPid_ = pid_t(lines.last().trimmed().toInt(&isNumber));
    QVERIFY2(isNumber && busPid_ > 0, run.output.constData());
  }

  void cleanupTestCase() {
    if (busPid_ <= 0) return;
    ::kill(busPid_, SIGCONT);
    ::kill(busPid_, SIGTERM);
  }

  void reach_data() {
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<BusReach>("reach");
    const QByteArray none = "unix:path=" + folder_.path().toUtf8() + "/none";
    QTest::newRow("path, escaped") << "unix:path=" + path_ << BusReach::kAnswers;
    QTest::newRow("abstract name") << "unix:abstract=" + abstract_ << BusReach::kAnswers;
    QTest::newRow("with a guid") << "unix:abstract=" + abstract_ +
                                        ",guid=0123456789abcdef0123456789abcdef"
                                 << BusReach::kAnswers;
    QTest::newRow("first entry refused, second answers")
        << none + ";unix:abstract=" + abstract_ << BusReach::kAnswers;
    QTest::newRow("nothing listens") << none << BusReach::kUnreachable;
    QTest::newRow("no address") << QByteArray() << BusReach::kUnreachable;
    QTest::newRow("tcp") << QByteArray("tcp:host=127.0.0.1,port=9") << BusReach::kUnchecked;
    QTest::newRow("what a silent bus is replaced with")
        << QByteArray("disabled:") << BusReach::kUnchecked;
  }

  void reach() {
    QFETCH(QByteArray, address);
    QFETCH(BusReach, reach);
    QCOMPARE(BusProbe(address, InTwoSeconds()).Reach(), reach);
  }

  void callsGoWithTheHello() {
    const BusCall id{
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", {}};
    // Nobody owns this name, and the call may not start it: the bus answers with an error.
    const BusCall unowned{"org.a11y.Bus",
                          "/org/a11y/bus",
                          "org.freedesktop.DBus.Properties",
                          "Get",
                          {"org.a11y.Status", "IsEnabled"}};
    BusProbe probe("unix:abstract=" + abstract_, InTwoSeconds(), {id, unowned});
    QCOMPARE(probe.Reach(), BusReach::kAnswers);
    QCOMPARE(probe.Replies().size(), std::size_t(2));
    QVERIFY(!probe.Replies()[0].error);
    QCOMPARE(probe.Replies()[0].String().size(), 32);
    QVERIFY(probe.Replies()[1].answered);
    QVERIFY(probe.Replies()[1].error);
    QVERIFY(!probe.Replies()[1].VariantBool().has_value());
    // A later call on the same connection.
    const std::vector<BusReply> again = probe.Call({id});
    QCOMPARE(again.front().String(), probe.Replies()[0].String());
  }

  void silentBusEndsAtTheDeadline() {
    ::kill(busPid_, SIGSTOP);
    const auto start = BusProbe::Clock::now();
    const BusReach reach = BusProbe("unix:path=" + path_, start + 300ms).Reach();
    const auto took = BusProbe::Clock::now() - start;
    ::kill(busPid_, SIGCONT);
    QCOMPARE(reach, BusReach::kSilent);
    QVERIFY(took >= 300ms);
    QVERIFY2(took < 1s, "the probe waited past its deadline");
  }

 private:
  QTemporaryDir folder_;
  pid_t busPid_ = 0;
  QByteArray path_;
  QByteArray abstract_;
};

QTEST_APPLESS_MAIN(BusProbeTest)
#include "bus_probe_test.moc"
