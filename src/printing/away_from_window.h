#pragma once

#include <functional>

/// Runs work on a thread of its own and returns when it has returned, while the calling thread
/// (the window's) goes on dispatching its events: the window repaints and answers meanwhile.
/// work must end by itself, with every wait bounded, and must not touch the window.
void RunAwayFromWindow(const std::function<void()>& work);
