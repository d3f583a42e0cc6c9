// A century of weekly payments printed on the private CUPS queue (scripts/cups-private): the
// time from the button press, that is the call of the report, until the PDF is on disk, and the
// program's peak memory; and the time to refuse it on a label printer's paper.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "common/cups_printer.h"
#include "common/pdf_lines.h"
#include "common/private_cups.h"
#include "numtext/fp_mode.h"
#include "printing/printer_faults.h"
#include "reports/amortization_schedule.h"

namespace {

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// 100000 at 6% a year over 100 years, 52.14 weekly payments a year: 5,220 rows.
LoanValues CenturyOfWeeks() {
  LoanValues loan;
  loan.Principal = 100000;
  loan.InterestRate = 6;
  loan.PaymentsPerYear = kWeekly;
  loan.PeriodRate = 6.0 / 100 / kWeekly;
  loan.Payment = 115.36;
  return loan;
}

void BM_CenturyOfWeeklyPayments(benchmark::State& state) {
  if (CupsOutput().isEmpty()) {
    state.SkipWithError("run under scripts/cups-private");
    return;
  }
  CupsPrinter printer;
  const LoanValues loan = CenturyOfWeeks();
  const double rows = static_cast<double>(ScheduleRows(loan).size());
  int pages = 0;
  double seconds = 0;
  for (auto _ : state) {
    ForgetCupsOutput();
    const auto start = std::chrono::steady_clock::now();
    PrintAmortizationSchedule(printer, loan, [] { return QString("A century of weeks"); });
    if (!WaitForPrintedOutput()) {
      state.SkipWithError("no output from the private queue");
      return;
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    state.PauseTiming();
    pages = CupsOutput().endsWith(".pdf") ? PdfPageCount(CupsOutput())
                                          : std::max(0, NewestLoggedPages());
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["pages"] = pages;
  // Against the wall time to the PDF on disk; the library's rate counters divide by CPU time.
  state.counters["pages_per_s"] = pages * static_cast<double>(state.iterations()) / seconds;
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_CenturyOfWeeklyPayments)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The same century on a label printer, labels of width x length points (the tests' label PPD
// with its paper changed): the time from the call to the refusal, which counts its pages.
void BM_CenturyOfWeeksRefusedOnLabels(benchmark::State& state) {
  if (CupsOutput().isEmpty()) {
    state.SkipWithError("run under scripts/cups-private");
    return;
  }
  const QString width = QString::number(state.range(0));
  const QString length = QString::number(state.range(1));
  QFile label(LOANCALC_LABEL_PPD);
  QFile ppd(qEnvironmentVariable("LOANCALC_CUPS_DIR") + "/bench-label.ppd");
  if (!label.open(QIODevice::ReadOnly) || !ppd.open(QIODevice::WriteOnly)) {
    state.SkipWithError("no label PPD");
    return;
  }
  ppd.write(QString::fromLatin1(label.readAll())
                .replace("w176h82", "w" + width + "h" + length)
                .replace("176 82", width + " " + length)
                .toLatin1());
  ppd.close();
  if (!RunCupsClient("lpadmin",
                     {"-p", "bench-label", "-v", "file:///dev/null", "-P", ppd.fileName(), "-E"})) {
    state.SkipWithError("lpadmin failed");
    return;
  }
  qputenv("LPDEST", "bench-label");
  CupsPrinter printer;
  const LoanValues loan = CenturyOfWeeks();
  int pages = 0;
  for (auto _ : state) {
    try {
      PrintAmortizationSchedule(printer, loan, [] { return QString("A century of weeks"); });
      state.SkipWithError("printed");
      break;
    } catch (const EPrinter& fault) {
      const std::string& message = fault.Message();
      const std::size_t at = message.find("take ");
      pages = at == std::string::npos ? 0 : std::atoi(message.c_str() + at + 5);
    }
  }
  qunsetenv("LPDEST");
  RunCupsClient("lpadmin", {"-x", "bench-label"});
  state.counters["pages"] = pages;
}
BENCHMARK(BM_CenturyOfWeeksRefusedOnLabels)
    ->Args({176, 82})  // 62 x 29 mm
    ->Args({165, 40})  // 58 x 14 mm
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  SetFloatingPointMode();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
