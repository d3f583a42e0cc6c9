#pragma once

// The seam between the reports and the device they are drawn on.

#include <QSize>
#include <QString>
#include <Qt>

/// What the printer text channel needs of a printing device: one job at a time, text drawn and
/// measured in device pixels, new pages. The program draws a PDF through Qt (PdfPrintSurface);
/// tests put a surface with fixed metrics in its place.
class PrintSurface {
 public:
  virtual ~PrintSurface() = default;

  /// Begins a job and its first page; returns the printable width and height in device pixels.
  /// Throws EPrinter when it cannot be drawn on.
  virtual QSize BeginJob() = 0;
  /// Asks for the face name at size points, scaled to the device's vertical resolution.
  virtual void SetFont(int size, const QString& name) = 0;
  virtual int TextWidth(const QString& text) = 0;
  /// The height of text as the current font measures it.
  virtual int TextHeight(const QString& text) = 0;
  /// Ascent plus descent of the current font.
  virtual int FontHeight() = 0;
  virtual int AverageCharWidth() = 0;
  /// Draws text with its top-left corner at (x, y) of the printable area, its characters in the
  /// order that a paragraph of the given direction shows them.
  virtual void DrawText(int x, int y, const QString& text, Qt::LayoutDirection direction) = 0;
  virtual void NewPage() = 0;
  /// Ends the page and finishes the document.
  virtual void EndJob() = 0;
  /// Ends the job without finishing anything.
  virtual void AbandonJob() = 0;
};
