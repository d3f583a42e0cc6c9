/*
 * Starts a tool with its output and errors on two pipes, and collects both until the tool ends or
 * its time is up. The argument and environment texts are built first, because the spawn call takes
 * bare pointers into them. After that a single loop alternates between asking whether the child
 * has ended, waiting briefly for data and emptying the pipes. A tool that cannot be started leaves
 * the result unsuccessful, with the reason in its errors.
 */
#include "common/run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Environment(const QStringList& extra) {
  std::vector<std::string> entries;
  for (const QString& entry : extra) entries.push_back(entry.toStdString());
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    // The name keeps its '=', so that "HOME=" is replaced by an extra "HOME=/tmp" but not by
    // "HOMEPAGE=x".
    const std::string name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const QString& override : extra)
      replaced |= override.startsWith(QString::fromStdString(name));
    if (!replaced) entries.push_back(text);
  }
  return entries;
}

// The pointers lead into the given strings, which must outlive them unchanged. The null at the end
// is how the spawned program finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ToolRun RunTool(const QString& program, const QStringList& arguments, int timeoutMs,
                const QStringList& extraEnvironment) {
  ToolRun run;
  std::array<int, 2> out{-1, -1};
  std::array<int, 2> err{-1, -1};
  // Close-on-exec keeps the pipes' own descriptors out of the child; the copies that dup2 makes
  // below do not inherit the flag.
  if (pipe2(out.data(), O_CLOEXEC) != 0) return run;
  if (pipe2(err.data(), O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The tool reads nothing: a terminal or pipe the test itself was given stays the test's.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

  std::vector<std::string> argumentTexts{program.toStdString()};
  for (const QString& argument : arguments) argumentTexts.push_back(argument.toStdString());
  std::vector<std::string> environmentTexts = Environment(extraEnvironment);
  std::vector<char*> argv = Pointers(argumentTexts);
  std::vector<char*> envp = Pointers(environmentTexts);

  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its write ends, since a pipe reports its end only once every writer has
  // closed it.
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    // posix_spawnp returns the error number, so the text is made from that and not from errno.
    run.errors = QByteArray("cannot start ") + argv[0] + ": " + std::strerror(spawned);
    return run;
  }

  // Both pipes are read as the tool writes, so that a full pipe never stalls it. The run ends
  // when the tool has ended, not at the pipes' end: a scheduler the tool leaves running keeps
  // them open.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::array<pollfd, 2> pipes{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
  std::array<QByteArray*, 2> sinks{&run.output, &run.errors};
  // Without this, the read that finds a pipe empty would block, and the deadline would not be
  // checked.
  for (const pollfd& pipe : pipes) fcntl(pipe.fd, F_SETFL, O_NONBLOCK);
  const auto readWhatIsThere = [&] {
    for (size_t i = 0; i < pipes.size(); ++i) {
      char buffer[65536];
      ssize_t got = 0;
      while (pipes[i].fd >= 0 && (got = read(pipes[i].fd, buffer, sizeof buffer)) > 0)
        sinks[i]->append(buffer, got);
      // A result of 0 is the pipe's end. EAGAIN only means nothing more for now, so the pipe stays
      // open for the next round.
      if (pipes[i].fd >= 0 && (got == 0 || (errno != EAGAIN && errno != EINTR))) {
        close(pipes[i].fd);
        pipes[i].fd = -1;
      }
    }
  };
  int status = 0;
  bool ended = false;
  bool timedOut = false;
  while (!ended) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended && Clock::now() >= deadline) {
      // The child has not been waited for yet, so its pid cannot have passed to another process.
      // The blocking wait then reaps it.
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      timedOut = true;
      break;
    }
    if (!ended) poll(pipes.data(), pipes.size(), 10);  // a closed pipe (fd -1) is not watched
    // This also runs in the round that finds the tool ended, and so collects what it wrote last.
    readWhatIsThere();
  }
  for (const pollfd& pipe : pipes) {
    if (pipe.fd >= 0) close(pipe.fd);
  }
  // A tool that exits with 0 just before the kill still counts as timed out: exitCode is 0 but
  // exited is false, so Succeeded() is false.
  run.exited = !timedOut && WIFEXITED(status);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
