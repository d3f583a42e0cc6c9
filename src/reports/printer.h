#pragma once

// The printer the reports draw on, with its font and its one job at a time.

#include <QString>
#include <functional>
#include <memory>

#include "reports/print_surface.h"

/// The program's one printer: a printing device kept for the life of the program, with its font.
/// It allows one job at a time and refuses drawing while no job is open. The print job owns one,
/// drawing a PDF, and hands it to the reports; tests measure with fixed metrics.
class Printer {
 public:
  /// A printer drawing on surface.
  explicit Printer(std::unique_ptr<PrintSurface> surface);
  /// Ends a job still open, so that what was drawn is printed.
  ~Printer();

  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  bool Printing() const { return printing_; }
  /// The one check for work that needs an open job: throws EPrinter "Printer is not currently
  /// printing" while no job is open.
  void RequirePrinting() const;

  /// Begins a job with the font last set; returns the printable area in device pixels.
  /// Throws EPrinter "Printing in progress" while a job is open.
  QSize BeginJob();
  /// Sets the font's size in points, then its face. The font outlives the job: the next job
  /// starts with it.
  void SetFont(int size, const QString& name);
  int FontSize() const { return fontSize_; }
  const QString& FontName() const { return fontName_; }
  int TextWidth(const QString& text);
  int TextHeight(const QString& text);
  int FontHeight();
  int AverageCharWidth();
  void DrawText(int x, int y, const QString& text, Qt::LayoutDirection direction);
  /// Ends the page and begins the next.
  void NewPage();
  /// Ends the job and finishes the document; the printer is free again afterwards, also when
  /// that fails with an EPrinter.
  void EndJob();
  /// Ends the job without printing anything; the printer is free again afterwards.
  void AbandonJob();

 private:
  std::unique_ptr<PrintSurface> surface_;
  bool printing_ = false;
  // The font until a report sets its own; every report sets it right after opening its job.
  int fontSize_ = 10;
  QString fontName_ = QStringLiteral("Helvetica");
};
