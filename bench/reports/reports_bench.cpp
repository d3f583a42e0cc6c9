// A century of weekly payments printed on the private CUPS queue (scripts/cups-private): the
// time from the button press, that is the call of the report, until the PDF is on disk, and the
// program's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFile>
#include <QGuiApplication>
#include <chrono>
#include <memory>

#include "common/pdf_lines.h"
#include "common/private_cups.h"
#include "numtext/fp_mode.h"
#include "printing/qt_print_surface.h"
#include "reports/amortization_schedule.h"

namespace {

// The pages that the scheduler logged for its last job: what reached the printer, whatever its
// kind (PDF, PostScript or raster).
int LoggedPages() {
  QFile log(qEnvironmentVariable("LOANCALC_CUPS_DIR") + "/log/page_log");
  if (!log.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
  const QList<QByteArray> fields = lines.back().split(' ');
  const qsizetype total = fields.indexOf("total");
  return total >= 0 && total + 1 < fields.size() ? fields[total + 1].toInt() : 0;
}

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
  Printer printer(std::make_unique<QtPrintSurface>());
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
    pages = CupsOutput().endsWith(".pdf") ? PdfPageCount(CupsOutput()) : LoggedPages();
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
