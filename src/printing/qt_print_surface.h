#pragma once

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <memory>
#include <string>
#include <vector>

#include "printing/cups_queue.h"
#include "printing/print_surface.h"

class QBuffer;

/// The system's default CUPS printer. Each job is laid out by Qt as a PDF at 1200 dpi on the
/// queue's own paper and printable area, in memory, and handed to CUPS when it ends. Every wait on
/// CUPS is bounded and runs away from the window thread, which keeps dispatching its events; a job
/// CUPS does not take ends in an EPrinter saying why.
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

 private:
  /// Makes sure that the kept queue still exists, or finds the default queue and its paper.
  void FindQueue();
  /// Lets go of the job's file, painter and writer without printing anything.
  void DropJob();

  std::string queue_;                    // empty until a default queue is found
  std::vector<JobOption> savedOptions_;  // what the user saved for it with lpoptions
  QPageLayout layout_;
  std::unique_ptr<QBuffer> document_;  // the job's PDF
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  bool pageFailed_ = false;
};
