// The helpers of the tests that run under the private CUPS scheduler (scripts/cups-private run).
#include "common/private_cups.h"

#include "common/run_tool.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <csignal>

QString CupsOutput() {
  return qEnvironmentVariable("LOANCALC_CUPS_OUTPUT");
}

// The result of the removal is ignored, so having no file yet is fine.
void ForgetCupsOutput() {
  QFile::remove(CupsOutput());
}

namespace {

// Without options for completed jobs, lpstat -o lists those still pending, so empty output means
// idle. A failed lpstat counts as busy, which keeps the waits below polling until their time is
// up.
bool SchedulerIdle() {
  const ToolRun lpstat = RunTool("lpstat", {"-o"}, 10000);
  return lpstat.Succeeded() && lpstat.output.trimmed().isEmpty();
}

}  // namespace

bool WaitForIdleScheduler() {
  QElapsedTimer clock;
  clock.start();
  // The time is checked only between polls; an lpstat begun just before 30 s may add its own 10 s.
  while (clock.elapsed() < 30000) {
    if (SchedulerIdle()) return true;
    QThread::msleep(20);
  }
  return false;
}

// Call ForgetCupsOutput before submitting the job, or a file left by an earlier one satisfies the
// wait.
bool WaitForPrintedOutput() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    const QFileInfo output(CupsOutput());
    // Idleness alone would also hold before the job arrives, so the file must have content too.
    // The file is tested first, which spares starting lpstat while nothing is printed.
    if (output.exists() && output.size() > 0 && SchedulerIdle()) return true;
    QThread::msleep(5);  // fine enough for the benchmark that times the job
  }
  return false;
}

bool AddPrivatePrinter() {
  return RunCupsClient(QStringLiteral(LOANCALC_SCRIPTS_DIR "/cups-private"),
                       {"add-printer", CupsDir()});
}

QString CupsDir() {
  return qEnvironmentVariable("LOANCALC_CUPS_DIR");
}

bool RunCupsClient(const QString& program, const QStringList& arguments) {
  return RunTool(program, arguments, 30000).Succeeded();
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
  // A pid of 0 or below would make kill address a group of processes instead of the scheduler.
  return ok && pid > 0 && ::kill(pid, signal) == 0;
}

int CompletedJobs() {
  const ToolRun lpstat = RunTool(
      "lpstat", {"-W", "completed", "-o", qEnvironmentVariable("LOANCALC_CUPS_QUEUE")}, 10000);
  if (!lpstat.Succeeded()) return -1;
  // lpstat prints one line a job, so three newlines are three jobs.
  return int(lpstat.output.count('\n'));
}

QStringList PageLog() {
  QFile log(CupsDir() + "/log/page_log");
  if (!log.open(QIODevice::ReadOnly)) return {};
  // Skipping empty parts drops the piece after the final newline, so that the last element is the
  // newest entry.
  return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

int NewestLoggedPages() {
  const QStringList log = PageLog();
  // An entry containing " total 3 " gives 3; an empty log is matched as an empty string and gives
  // -1.
  const QRegularExpressionMatch total =
      QRegularExpression(R"( total (\d+)( |$))").match(log.isEmpty() ? QString() : log.back());
  return total.hasMatch() ? total.captured(1).toInt() : -1;
}
