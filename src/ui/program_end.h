#pragma once

// How the world around the program can end it, turned into the program's own way out: a request
// to end (SIGTERM at logout, SIGINT, SIGHUP) closes the window as a close does, and a display
// connection that breaks ends the program at once, through the same way out, instead of inside
// Qt while threads of the program still work.

/// The way out of the process: settles what the program started outside (its print jobs) and
/// ends it with status, without returning. Called from any thread.
using WayOut = void (*)(int status);

/// Makes SIGTERM, SIGINT and SIGHUP quit the application's event loop from within the loop, as
/// a closed window does. Needs the QApplication.
void QuitOnEndSignals();

/// Hands Qt's word that the connection to the window system broke to wayOut(1), once Qt's line
/// about it is written: Qt would otherwise end the process itself, running the destructors of
/// the libraries' globals under a print's threads that still use them. Any other end through
/// exit() from within the event loop takes wayOut(1) too, until LeavingNormally.
void EndWhenTheDisplayBreaks(WayOut wayOut);

/// Called when main is about to return: an exit that follows is the program's own.
void LeavingNormally();
