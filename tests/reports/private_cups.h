#pragma once

#include <QString>

// The private CUPS scheduler that scripts/cups-private starts around the test binary.

/// The file the private queue prints to.
QString CupsOutput();

/// Removes what an earlier job printed, so that the next read sees only the next job.
void ForgetCupsOutput();

/// Waits until the scheduler has no job left and the output file exists; false after 60 s.
bool WaitForPrintedOutput();

/// Adds the file queue to a scheduler started without one, as its default; false on failure.
bool AddPrivatePrinter();
