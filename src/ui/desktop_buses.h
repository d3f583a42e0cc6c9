#pragma once

// The start-up check of the desktop's buses: the session bus and the accessibility bus, which
// Qt and GTK would otherwise wait for without a bound.

#include <QString>

/// Asks the session bus, and the accessibility bus Qt would use, whether they answer, within
/// a few seconds in all; for each that does not, changes the environment so that neither Qt nor
/// GTK waits for it. Returns one line saying what the window starts without, or an empty one.
QString StartWithoutSilentBuses();
