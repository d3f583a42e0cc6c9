#pragma once

// Holds the test's process to the threads it has, as a process at its limit of tasks is (a
// container's pids limit, or ulimit -u for a user who is not root): a new thread then fails to
// start. It uses a pids control group of its own, in cgroup v1's pids hierarchy or cgroup v2's
// unified one, whichever the machine lets it make; Usable() is false where neither is (a test
// then says so and skips).

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class ThreadLimit {
 public:
  ThreadLimit() {
    for (const char* root : {"/sys/fs/cgroup/pids", "/sys/fs/cgroup"}) {
      const std::filesystem::path group =
          std::filesystem::path(root) / ("loancalc-thread-limit-" + std::to_string(getpid()));
      std::error_code error;
      if (!std::filesystem::create_directory(group, error)) continue;
      if (std::filesystem::exists(group / "pids.max") &&
          Write(group / "cgroup.procs", std::to_string(getpid()))) {
        root_ = root;
        group_ = group;
        return;
      }
      std::filesystem::remove(group, error);
    }
  }
  ~ThreadLimit() {
    if (group_.empty()) return;
    Write(root_ / "cgroup.procs", std::to_string(getpid()));
    std::error_code error;
    std::filesystem::remove(group_, error);
  }
  ThreadLimit(const ThreadLimit&) = delete;
  ThreadLimit& operator=(const ThreadLimit&) = delete;

  bool Usable() const { return !group_.empty(); }
  /// No thread more than the process has now.
  bool Hold() {
    std::ifstream current(group_ / "pids.current");
    std::string tasks;
    return std::getline(current, tasks) && Write(group_ / "pids.max", tasks);
  }
  void Lift() { Write(group_ / "pids.max", "max"); }

 private:
  static bool Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file);
    out << text << std::flush;
    return static_cast<bool>(out);
  }

  std::filesystem::path root_;
  std::filesystem::path group_;
};
