#pragma once

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "printing/cups_queue.h"
#include "printing/print_surface.h"

class QBuffer;

/// The user's CUPS printer. Each job is laid out by Qt as a PDF at 1200 dpi on the paper and
/// printable area that the scheduler gives for the queue, in memory, and handed to CUPS when it
/// ends. The waits on CUPS of one job share one deadline, counted from its beginning, and run
/// away from the window thread, which keeps dispatching its events; a job CUPS does not take
/// ends in an EPrinter saying why.
class QtPrintSurface : public PrintSurface {
 public:
  QtPrintSurface();
  ~QtPrintSurface() override;

  QSize BeginJob() override;
  void SetFont(int size, const QString& name) override;
  int TextWidth(const QString& text) override;
  int TextHeight(const QString& text) override;
  int FontHeight() override;
  int AverageCharWidth() override;
  void DrawText(int x, int y, const QString& text, Qt::LayoutDirection direction) override;
  void NewPage() override;
  void EndJob() override;
  void AbandonJob() override;

 private:
  /// Makes sure that the kept queue still exists, or finds the default queue and its paper.
  void FindQueue();
  /// Runs a request to CUPS away from the window, with what is left of the press's allowance
  /// as its deadline, and takes the time it took off the allowance.
  /// The work is given up pastDeadline (and a moment) after the deadline; its answer is then
  /// the time-out for how far it had come.
  CupsAnswer AskCups(std::function<CupsAnswer(CupsDeadline, CupsProgress*)> request,
                     std::chrono::steady_clock::duration pastDeadline);
  /// Lets go of the job's document, painter and writer without printing anything.
  void DropJob();

  std::string queue_;                                   // empty until a default queue is found
  std::vector<JobOption> savedOptions_;                 // what the user saved for it with lpoptions
  CupsPaper paper_;                                     // what the job is laid out on
  std::chrono::steady_clock::duration cupsTimeLeft_{};  // of the press's waiting on CUPS
  QPageLayout layout_;
  std::unique_ptr<QBuffer> document_;  // the job's PDF
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  bool pageFailed_ = false;
};
