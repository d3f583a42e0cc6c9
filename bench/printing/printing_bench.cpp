// The reading of a user's lpoptions that holds 125,000 options saved for the default printer on
// one line of 1 MB: the work done at every press before the printer is asked for, which must stay
// linear in the file (lp reads such a file in 0.2 s). And the lookup of a printer that lists
// 20,000 papers, against the tests' stand-in scheduler: what a press spends of its 8-second
// allowance before the report is laid out.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "common/fake_cups_server.h"
#include "common/private_cups_home.h"
#include "printing/cups_budget.h"
#include "printing/cups_queue.h"
#include "printing/lp_options.h"

namespace {

// "Default office", then options "oNNNNNN=1" for as many as asked.
std::string OneLineOfOptions(int count) {
  std::string file = "Default office";
  for (int i = 0; i < count; ++i) file += " o" + std::to_string(1000000 + i).substr(1) + "=1";
  return file + "\n";
}

void BM_LpOptionsOneLongLine(benchmark::State& state) {
  const std::string file = OneLineOfOptions(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const LpOptions lp(std::nullopt, std::nullopt, "", file);
    benchmark::DoNotOptimize(lp.SavedOptions(lp.Chosen()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_LpOptionsOneLongLine)->Arg(12500)->Arg(125000)->Unit(benchmark::kMillisecond);

// The lookup of the default printer, which lists 20,000 papers, with a press's allowance: with
// no paper saved (the list is not asked for; argument 0), and with the list's last paper saved
// (the list is read through; argument 1). Each lookup runs on a thread of its own, as a press's
// does: libcups reads CUPS_SERVER once for each thread. The CPU time is the process's, the
// stand-in's answering included.
void BM_LookupOfTwentyThousandPapers(benchmark::State& state) {
  const PrivateCupsHome home("printing-bench");
  FakeCupsServer::Behaviour behaviour{{}, FakeCupsServer::Answer::kIpp, {}, {}};
  behaviour.papers = 20000;
  const FakeCupsServer server(behaviour);
  setenv("CUPS_SERVER", server.Socket().c_str(), 1);
  const bool saved = state.range(0) != 0;
  if (saved)
    std::ofstream(home.Folder() + "/lpoptions") << "Dest fake media=custom_last_216x20278mm\n";
  for (auto _ : state) {
    CupsAnswer answer;
    std::thread([&] {
      answer = FindCupsQueue("", std::chrono::steady_clock::now() + kCupsAnswerTime);
    }).join();
    if (answer.outcome != CupsAnswer::kDone || !answer.paper ||
        (saved && answer.paper->length != 2027840)) {
      state.SkipWithError("the lookup did not find the paper");
      break;
    }
  }
}
BENCHMARK(BM_LookupOfTwentyThousandPapers)
    ->ArgName("saved")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
