#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "printing/print_surface.h"

/// Makes the surface that a printer draws on.
using PrintSurfaceMaker = std::function<std::unique_ptr<PrintSurface>()>;

/// The program's one printer: a printing device, made at the first opening of a job and kept for
/// the life of the program, with its font. It allows one job at a time and refuses drawing while
/// no job is open. The window owns one, on the user's printer, and hands it to the reports.
class Printer {
 public:
  /// A printer on the surface that makeSurface makes at the first opening of a job, so that a
  /// program that never prints never asks the printing system anything.
  explicit Printer(PrintSurfaceMaker makeSurface);
  /// A printer drawing on surface (tests measure with fixed metrics this way).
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
  /// Throws EPrinter "Printing in progress" while a job is open or being begun.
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
  /// Ends the page and begins the next; the window's pending events are dispatched then, so it
  /// keeps repainting (and a print button pressed meanwhile finds this job in progress).
  void NewPage();
  /// Ends the job and hands the document to the printer; the printer is free again afterwards,
  /// also when the hand-over fails with an EPrinter.
  void EndJob();
  /// Ends the job without printing anything; the printer is free again afterwards.
  void AbandonJob();

 private:
  PrintSurface& Surface();

  PrintSurfaceMaker makeSurface_;
  std::unique_ptr<PrintSurface> surface_;
  bool printing_ = false;
  // The font until a report sets its own; every report sets it right after opening its job.
  int fontSize_ = 10;
  QString fontName_ = QStringLiteral("Helvetica");
};
