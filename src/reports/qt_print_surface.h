#pragma once

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <memory>

#include "reports/print_surface.h"

/// The system's default printer through Qt: a QPrinter at high resolution on the CUPS default
/// queue, with the queue's own paper, and one QPainter per job.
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
  QPrinter& DefaultPrinter();

  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
};
