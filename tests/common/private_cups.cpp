#include "common/private_cups.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>

QString CupsOutput() {
  return qEnvironmentVariable("LOANCALC_CUPS_OUTPUT");
}

void ForgetCupsOutput() {
  QFile::remove(CupsOutput());
}

namespace {

bool SchedulerIdle() {
  QProcess lpstat;
  lpstat.start("lpstat", {"-o"});
  lpstat.waitForFinished(10000);
  return lpstat.exitCode() == 0 && lpstat.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool WaitForIdleScheduler() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 30000) {
    if (SchedulerIdle()) return true;
    QThread::msleep(20);
  }
  return false;
}

bool WaitForPrintedOutput() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    const QFileInfo output(CupsOutput());
    if (output.exists() && output.size() > 0 && SchedulerIdle()) return true;
    QThread::msleep(5);  // fine enough for the benchmark that times the job
  }
  return false;
}

bool AddPrivatePrinter() {
  return QProcess::execute(QStringLiteral(LOANCALC_SCRIPTS_DIR "/cups-private"),
                           {"add-printer", qEnvironmentVariable("LOANCALC_CUPS_DIR")}) == 0;
}

QString CupsDir() {
  return qEnvironmentVariable("LOANCALC_CUPS_DIR");
}

bool RunCupsClient(const QString& program, const QStringList& arguments) {
  QProcess client;
  client.start(program, arguments);
  return client.waitForFinished(30000) && client.exitStatus() == QProcess::NormalExit &&
         client.exitCode() == 0;
}

bool StopScheduler() {
  return RunCupsClient(QStringLiteral(LOANCALC_SCRIPTS_DIR "/cups-private"), {"stop", CupsDir()});
}

bool StartScheduler() {
  return RunCupsClient(QStringLiteral(LOANCALC_SCRIPTS_DIR "/cups-private"), {"start", CupsDir()});
}

bool SignalScheduler(int signal) {
  QFile pidFile(CupsDir() + "/cupsd.pid");
  if (!pidFile.open(QIODevice::ReadOnly)) return false;
  bool ok = false;
  const int pid = pidFile.readAll().trimmed().toInt(&ok);
  return ok && pid > 0 && ::kill(pid, signal) == 0;
}

int CompletedJobs() {
  QProcess lpstat;
  lpstat.start("lpstat", {"-W", "completed", "-o", qEnvironmentVariable("LOANCALC_CUPS_QUEUE")});
  if (!lpstat.waitForFinished(10000) || lpstat.exitCode() != 0) return -1;
  return int(lpstat.readAllStandardOutput().count('\n'));
}
