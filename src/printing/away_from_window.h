#pragma once

#include <chrono>
#include <functional>

/// Runs work on a thread of its own while the calling thread (the window's) goes on dispatching
/// its events: the window repaints and answers meanwhile. Returns true when work has returned
/// (rethrowing what it threw), false when giveUpAt came first: the work then goes on by itself,
/// abandoned, so it must own everything it touches (capture by value) and must not touch the
/// window. When the window is closed meanwhile, the program ends at once, as closing the window
/// ends it, without waiting for the work.
bool RunAwayFromWindow(std::function<void()> work, std::chrono::steady_clock::time_point giveUpAt);
