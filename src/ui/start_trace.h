#pragma once

// Where the start's time and memory go, for whoever makes it faster (bench/startup/phases):
// with LOANCALC_TRACE_START set, each step on the way to the first frame writes one line to
// standard error with the process's CPU milliseconds since exec, the wall milliseconds since
// main began, and its peak resident memory. Without it, nothing is measured or written.

class QWidget;

/// Writes the line of the step just ended.
void TraceStart(const char* step);
/// Writes the line of the window's first frame when it has been painted, then, when
/// LOANCALC_TRACE_START is "exit", ends the program.
void TraceFirstFrame(QWidget* window);
