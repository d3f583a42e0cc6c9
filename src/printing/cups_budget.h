#pragma once

// The time one press may spend on the CUPS scheduler, in one place: every wait of the exchange
// is bounded by these.

#include <chrono>

/// The longest one press waits on the scheduler, finding the printer and handing the report over
/// together, so that a fault is shown within about ten seconds of a press even when the scheduler
/// has stopped answering. Laying the report out is the program's own work and is not counted.
inline constexpr std::chrono::seconds kCupsAnswerTime{8};

/// How long past its deadline the press waits for work that asks CUPS: that work ends by itself
/// at the deadline unless it hangs where no deadline reaches (a name lookup, a file on a network
/// home), and is then left to end in the background.
inline constexpr std::chrono::milliseconds kWorkEndsAfterDeadline{500};

/// Time given, past the deadline, to the scheduler to confirm cancelling a job that it took and
/// did not accept; a cancel it has not confirmed by then goes on beside the window.
inline constexpr std::chrono::milliseconds kCupsCancelGrace{500};

/// The bound on one try at cancelling a job beside the window, and on cancelling, when the
/// program ends, every job that was not handed over whole.
inline constexpr std::chrono::seconds kCupsCancelTime{2};

/// How often a wait on the scheduler with nothing arriving wakes up to look at the deadline.
inline constexpr double kCupsWakeSeconds = 0.2;
