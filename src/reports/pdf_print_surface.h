#pragma once

// Drawing a report's pages: Qt lays each job out as a PDF in memory on the paper it is given.
// Knows nothing of CUPS; the print job hands the finished document over.

#include <QByteArray>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "printing/cups_answer.h"
#include "reports/print_surface.h"

class QBuffer;

/// A PDF at 1200 dpi on the paper and printable area last set, in memory. Made, drawn on and
/// ended on one thread at a time; each job's writer lives only on the thread that draws it.
class PdfPrintSurface : public PrintSurface {
 public:
  PdfPrintSurface();
  ~PdfPrintSurface() override;

  /// The paper the next job is laid out on. Throws EPrinter when its margins leave nothing to
  /// print on.
  void SetPaper(const CupsPaper& paper);
  /// The document of the job last ended, taken away.
  QByteArray TakeDocument();

  QSize BeginJob() override;
  void SetFont(int size, const QString& name) override;
  int TextWidth(const QString& text) override;
  int TextHeight(const QString& text) override;
  int FontHeight() override;
  int AverageCharWidth() override;
  void DrawText(int x, int y, const QString& text, Qt::LayoutDirection direction) override;
  void NewPage() override;
  /// Ends the page and finishes the document, kept for TakeDocument.
  void EndJob() override;
  void AbandonJob() override;

 private:
  /// Lets go of the job's painter and writer, and of its document unless it was finished.
  void DropJob();

  QPageLayout layout_;
  std::unique_ptr<QBuffer> buffer_;  // the job's PDF while it is drawn
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  bool pageFailed_ = false;
  QByteArray document_;  // the last job's finished PDF
};
