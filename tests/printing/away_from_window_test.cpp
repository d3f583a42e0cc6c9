// The window's wait for work on another thread: its events go on meanwhile, the work's result or
// fault comes back, work that hangs is given up at the time set, and closing the window ends the
// program at once whatever the work is waiting on.
#include "printing/away_from_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "away_from_window_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Work that waits until it is let go; shared, so that the test can let it go after it was
// given up and the thread ends.
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;

  void Wait() {
    std::unique_lock lock(mutex);
    opened.wait(lock, [this] { return open; });
  }
  void Open() {
    {
      const std::lock_guard lock(mutex);
      open = true;
    }
    opened.notify_all();
  }
};

// Counts the window's timer events while it waits.
struct Ticks {
  QTimer timer;
  int count = 0;
  Ticks() {
    QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
    timer.start(20);
  }
};

TEST(AwayFromWindow, GivesTheWorksResultWhileTheWindowGoesOn) {
  App();
  Ticks ticks;
  const auto gate = std::make_shared<Gate>();
  const auto result = std::make_shared<int>(0);
  QTimer::singleShot(200, [gate] { gate->Open(); });
  const bool ended = RunAwayFromWindow(
      [gate, result] {
        gate->Wait();
        *result = 42;
      },
      Clock::now() + std::chrono::seconds(10));
  EXPECT_TRUE(ended);
  EXPECT_EQ(*result, 42);
  EXPECT_GT(ticks.count, 0) << "the window's events were not dispatched during the wait";
}

TEST(AwayFromWindow, RethrowsTheWorksFault) {
  App();
  EXPECT_THROW(RunAwayFromWindow([] { throw std::runtime_error("no"); },
                                 Clock::now() + std::chrono::seconds(10)),
               std::runtime_error);
}

TEST(AwayFromWindow, GivesUpWorkThatHangsAtTheTimeSet) {
  App();
  Ticks ticks;
  const auto gate = std::make_shared<Gate>();
  const auto start = Clock::now();
  const bool ended = RunAwayFromWindow([gate] { gate->Wait(); }, start + milliseconds(300));
  const auto waited = Clock::now() - start;
  EXPECT_FALSE(ended);
  EXPECT_GE(waited, milliseconds(300));
  EXPECT_LT(waited, milliseconds(1500));
  EXPECT_GT(ticks.count, 0);
  gate->Open();  // the abandoned work ends by itself now
}

// Closing the window quits the application while the work still waits: the program ends at once
// with status 0, as closing the window always ends it, without waiting for the work.
TEST(AwayFromWindowDeathTest, ClosingTheWindowEndsTheProgramWhateverTheWorkWaitsOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QCoreApplication& app = App();
        const auto gate = std::make_shared<Gate>();
        QTimer::singleShot(0, [gate] {
          RunAwayFromWindow([gate] { gate->Wait(); }, Clock::now() + std::chrono::hours(1));
          std::_Exit(3);  // the wait came back: the program would wait for the work
        });
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
        app.exec();
        std::_Exit(4);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
