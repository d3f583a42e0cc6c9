#include "reports/qt_print_surface.h"

#include <QFontMetrics>
#include <QPageSize>
#include <QPrinterInfo>
#include <cmath>

#include "reports/printer_faults.h"

QtPrintSurface::QtPrintSurface() = default;

QtPrintSurface::~QtPrintSurface() {
  if (painter_.isActive()) painter_.end();
}

QPrinter& QtPrintSurface::DefaultPrinter() {
  if (printer_) return *printer_;
  // Asked anew at every opening until one is found, then kept for the program's life. The null
  // check must come first: a QPrinter without a printer would quietly write a PDF file instead.
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) throw EPrinter("There is no default printer currently selected");
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (printer->outputFormat() != QPrinter::NativeFormat || !printer->outputFileName().isEmpty()) {
    throw EPrinter("Printer selected is not valid");
  }
  // The queue's own paper; Qt would otherwise take the locale's. Orientation and copies are left
  // unset, so that CUPS applies the queue's defaults.
  const QPageSize paper = info.defaultPageSize();
  if (paper.isValid()) printer->setPageSize(paper);
  printer->setDocName(QString());
  printer_ = std::move(printer);
  return *printer_;
}

QSize QtPrintSurface::BeginJob() {
  QPrinter& printer = DefaultPrinter();
  if (!printer.isValid() || !painter_.begin(&printer)) {
    throw EPrinter("Printer selected is not valid");
  }
  return {printer.width(), printer.height()};
}

void QtPrintSurface::SetFont(int size, const QString& name) {
  QFont font(name);
  // The em height in device pixels: size points of 1/72 inch at the printer's vertical dpi.
  const long pixels = std::lround(static_cast<double>(size) * printer_->logicalDpiY() / 72.0);
  font.setPixelSize(static_cast<int>(std::max(1L, pixels)));
  font.setStyleStrategy(QFont::PreferOutline);
  painter_.setFont(font);
}

int QtPrintSurface::TextWidth(const QString& text) {
  return painter_.fontMetrics().horizontalAdvance(text);
}

int QtPrintSurface::TextHeight(const QString&) {
  // Qt measures one line of text as high as its font, whatever the characters (what
  // QFontMetrics::size gives for a single line), so the text need not be laid out again.
  return painter_.fontMetrics().height();
}

int QtPrintSurface::FontHeight() {
  const QFontMetrics metrics = painter_.fontMetrics();
  return metrics.ascent() + metrics.descent();
}

int QtPrintSurface::AverageCharWidth() {
  return painter_.fontMetrics().averageCharWidth();
}

void QtPrintSurface::DrawText(int x, int y, const QString& text, Qt::LayoutDirection direction) {
  // The painter would otherwise take the direction from the text itself, which for a piece cut
  // from a longer text can differ from the direction of the whole.
  painter_.setLayoutDirection(direction);
  // Qt places text by its baseline; the channel places it by its top-left corner.
  painter_.drawText(x, y + painter_.fontMetrics().ascent(), text);
}

void QtPrintSurface::NewPage() {
  printer_->newPage();
}

void QtPrintSurface::EndJob() {
  painter_.end();
}
