// The stand-in scheduler as a program of its own, for the tests that run the real program:
//
//   stand_in_scheduler ADDRESS_FILE [OPERATION=never ...]
//
// It serves one printer, "fake", on a socket of its own, answering the operations named (as
// libcups names them: Send-Document) never, writes the socket's path to ADDRESS_FILE once it
// listens, prints each operation it is sent as a line, as it comes, and ends on SIGTERM.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "common/fake_cups_server.h"

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stand_in_scheduler ADDRESS_FILE [OPERATION=never ...]\n");
    return 2;
  }
  FakeCupsServer::Behaviour behaviour;
  for (int i = 2; i < argc; ++i) {
    const std::string rule = argv[i];
    const std::size_t equals = rule.find('=');
    const ipp_op_t operation = ippOpValue(rule.substr(0, equals).c_str());
    if (equals == std::string::npos || rule.substr(equals + 1) != "never" ||
        operation == IPP_OP_CUPS_INVALID) {
      std::fprintf(stderr, "stand_in_scheduler: cannot follow \"%s\"\n", rule.c_str());
      return 2;
    }
    behaviour.answers[operation] = FakeCupsServer::Answer::kNever;
  }
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  // Blocked before the server's threads start, so that they inherit it and the signal is taken
  // here.
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  FakeCupsServer server(behaviour);
  std::ofstream(argv[1]) << server.Socket() << '\n';
  std::size_t told = 0;
  const timespec tick{0, 20'000'000};
  while (sigtimedwait(&ending, nullptr, &tick) < 0) {
    const std::vector<std::string> operations = server.Operations();
    for (; told < operations.size(); ++told) std::printf("%s\n", operations[told].c_str());
    std::fflush(stdout);
  }
  return 0;
}
