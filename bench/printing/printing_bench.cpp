// The reading of a user's lpoptions that holds 125,000 options saved for the default printer on
// one line of 1 MB: the work done at every press before the printer is asked for, which must stay
// linear in the file (lp reads such a file in 0.2 s).
#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace
