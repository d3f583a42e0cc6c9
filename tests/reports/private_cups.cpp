/*
 * Follows a print job from outside, by polling its output file and the scheduler's queue through
 * lpstat.
 */
#include "private_cups.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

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
  // A failing lpstat can print nothing too, so empty output alone doesn't prove the queue empty.
  return lpstat.exitCode() == 0 && lpstat.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool WaitForPrintedOutput() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    const QFileInfo output(CupsOutput());
    // A non-empty file may still be growing; lpstat, a process per call, runs only once there is
    // output.
    if (output.exists() && output.size() > 0 && SchedulerIdle()) return true;
    QThread::msleep(5);  // fine enough for the benchmark that times the job
  }
  return false;
}

bool AddPrivatePrinter() {
  // A script that cannot start or crashes gives a negative result, so it counts as failure too.
  return QProcess::execute(QStringLiteral(LOANCALC_SCRIPTS_DIR "/cups-private"),
                           {"add-printer", qEnvironmentVariable("LOANCALC_CUPS_DIR")}) == 0;
}
