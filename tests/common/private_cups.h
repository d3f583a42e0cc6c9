#pragma once

#include <QString>
#include <QStringList>

// The private CUPS scheduler that scripts/cups-private starts around the test binary.

/// The file the private queue prints to.
QString CupsOutput();

/// Removes what an earlier job printed, so that the next read sees only the next job.
void ForgetCupsOutput();

/// Waits until the scheduler has no job left and the output file exists; false after 60 s.
bool WaitForPrintedOutput();

/// Waits until the scheduler has no job left; false after 30 s.
bool WaitForIdleScheduler();

/// Adds the file queue to a scheduler started without one, as its default; false on failure.
bool AddPrivatePrinter();

/// The private scheduler's folder.
QString CupsDir();

/// Runs a CUPS command-line client (lpadmin, cupsreject ...) on the private scheduler; false
/// unless it exits with status 0.
bool RunCupsClient(const QString& program, const QStringList& arguments);

/// Stops the private scheduler by its process id, or starts it again in the same folder with its
/// queues; false on failure.
bool StopScheduler();
bool StartScheduler();

/// Sends a signal (SIGSTOP, SIGCONT) to the private scheduler; false on failure.
bool SignalScheduler(int signal);

/// How many jobs the private queue has completed so far (-1 when it cannot be asked). Jobs of
/// queues deleted meanwhile, whose history goes with them, are not counted.
int CompletedJobs();

/// The private scheduler's page log, one entry a line ("QUEUE USER JOB [TIME] total PAGES ..."),
/// oldest first; empty while it has logged nothing.
QStringList PageLog();

/// The pages of the page log's newest entry (what reached the printer, whatever its kind); -1
/// when there is none.
int NewestLoggedPages();
