// A century of weekly payments printed on the private CUPS queue (scripts/cups-private): the
// time from the button press, that is the call of the report, until the PDF is on disk, and the
// program's peak memory; and the time to refuse it on a label printer's paper.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/cups_printer.h"
#include "common/pdf_lines.h"
#include "common/private_cups.h"
#include "numtext/fp_mode.h"
#include "printing/printer_faults.h"
#include "reports/amortization_schedule.h"
#include "reports/loan_values_report.h"
#include "reports/pdf_print_surface.h"
#include "reports/printer.h"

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

// Waits until the queue's device has written its output whole: the file is closed after writing
// (inotify), which is when the PDF is on paper as far as the queue goes. Made before the print.
class OutputWritten {
 public:
  OutputWritten() : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    const QFileInfo output(CupsOutput());
    name_ = output.fileName().toStdString();
    inotify_add_watch(fd_, output.absolutePath().toLocal8Bit().constData(), IN_CLOSE_WRITE);
  }
  ~OutputWritten() { close(fd_); }
  OutputWritten(const OutputWritten&) = delete;
  OutputWritten& operator=(const OutputWritten&) = delete;

  /// False when it was not written within 60 s.
  bool Wait() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    alignas(inotify_event) char events[4096];
    while (std::chrono::steady_clock::now() < giveUp) {
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      const ssize_t got = read(fd_, events, sizeof events);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && name_ == event->name) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_;
  std::string name_;
};

// Seconds from start() until the queue's device has written the output; negative on failure.
template <typename Start>
double SecondsToPaper(Start start) {
  ForgetCupsOutput();
  OutputWritten written;
  const auto began = std::chrono::steady_clock::now();
  if (!start()) return -1;
  if (!written.Wait()) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// A press of a print button, from the call of the report (what the press calls) to its PDF
// written by the private queue's device, side by side with lp handing the queue the very PDF
// that press made, run after run: the program's time over lp's is the ratio it is held to.
void PressBesideLp(benchmark::State& state, PrintJob::Report report) {
  if (CupsOutput().isEmpty()) {
    state.SkipWithError("run under scripts/cups-private");
    return;
  }
  CupsPrinter printer;
  const QString pdf = CupsDir() + "/pressed.pdf";
  std::vector<double> pressed, handed;
  for (auto _ : state) {
    const double press = SecondsToPaper([&] {
      printer.Print(report);
      return true;
    });
    state.PauseTiming();
    QFile::remove(pdf);
    if (press < 0 || !QFile::copy(CupsOutput(), pdf)) {
      state.SkipWithError("no output from the private queue");
      return;
    }
    const double lp = SecondsToPaper([&] {
      return RunCupsClient("lp", {"-d", qEnvironmentVariable("LOANCALC_CUPS_QUEUE"), pdf});
    });
    if (lp < 0) {
      state.SkipWithError("lp's job gave no output");
      return;
    }
    state.ResumeTiming();
    state.SetIterationTime(press);
    pressed.push_back(press);
    handed.push_back(lp);
  }
  state.counters["pages"] = PdfPageCount(pdf);
  state.counters["press_ms"] = Median(pressed) * 1000;
  state.counters["lp_ms"] = Median(handed) * 1000;
  state.counters["press_over_lp"] = Median(pressed) / Median(handed);
  state.counters["peak_MB"] = PeakMegabytes();
}

// 1000 at 12% a year over a year, monthly: twelve rows on one page.
LoanValues YearOfMonths() {
  LoanValues loan;
  loan.Principal = 1000;
  loan.InterestRate = 12;
  loan.Term = 1;
  loan.TermUnitsPerYear = 1;
  loan.PaymentsPerYear = kMonthly;
  loan.PeriodRate = 0.01;
  loan.Payment = 88.85;
  return loan;
}

const auto kTitled = [] { return QString("Loan"); };

BENCHMARK_CAPTURE(PressBesideLp, century_schedule,
                  WithTitle(&PrintAmortizationSchedule, CenturyOfWeeks(), kTitled))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK_CAPTURE(PressBesideLp, year_schedule,
                  WithTitle(&PrintAmortizationSchedule, YearOfMonths(), kTitled))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);
BENCHMARK_CAPTURE(PressBesideLp, loan_values,
                  WithTitle(&PrintLoanValuesReport, YearOfMonths(), kTitled))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

// The century's layout alone, drawn as the print job draws it into a PDF in memory, on Letter
// with quarter-inch margins: no scheduler, no hand-over.
void BM_CenturyOfWeeksLaidOut(benchmark::State& state) {
  auto* surface = new PdfPrintSurface;
  surface->SetPaper({"na_letter_8.5x11in", 21590, 27940, 635, 635, 635, 635});
  Printer printer{std::unique_ptr<PrintSurface>(surface)};
  const LoanValues loan = CenturyOfWeeks();
  qsizetype bytes = 0;
  for (auto _ : state) {
    PrintAmortizationSchedule(printer, loan, [] { return QString("A century of weeks"); });
    bytes = surface->TakeDocument().size();
  }
  state.counters["PDF_kB"] = static_cast<double>(bytes) / 1024;
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_CenturyOfWeeksLaidOut)->Unit(benchmark::kMillisecond)->Iterations(5);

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
