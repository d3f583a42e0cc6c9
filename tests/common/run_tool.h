#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs the command-line tools the tests read their results with (lpstat, pdftotext, gs …).
// The child is started with posix_spawn, not QProcess: Qt starts its children with clone and a
// pidfd, which the qemu that runs the arm64 suite on Debian 12 (7.2) refuses, so that every
// tool would "fail to start" there.

struct ToolRun {
  bool exited = false;  ///< ended by itself (not by a signal, not killed at the deadline)
  int exitCode = -1;
  QByteArray output;
  QByteArray errors;

  bool Succeeded() const { return exited && exitCode == 0; }
};

/// Runs `program` (looked up in PATH) to its end or for at most `timeoutMs`, with the test's
/// environment plus `extraEnvironment` ("NAME=value" entries, which win). Its standard input is
/// /dev/null.
ToolRun RunTool(const QString& program, const QStringList& arguments, int timeoutMs,
                const QStringList& extraEnvironment = {});
