#include "reports/pdf_print_surface.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPageSize>
#include <cmath>
#include <utility>

#include "printing/printer_faults.h"

namespace {

constexpr int kDotsPerInch = 1200;

// The page layout of the paper, in points; empty when its margins leave nothing to print on.
QPageLayout LayoutOf(const CupsPaper& paper) {
  constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
  const auto points = [](int hundredths) { return hundredths * kPointsPerHundredthMm; };
  if (paper.width - paper.left - paper.right <= 0 || paper.length - paper.top - paper.bottom <= 0) {
    return {};
  }
  // A size within a point of a known one is that one (A4 as a PPD gives it, 595 x 842 points).
  const QPageSize size(QSizeF(points(paper.width), points(paper.length)), QPageSize::Point,
                       QString(), QPageSize::FuzzyMatch);
  return {
      size, QPageLayout::Portrait,
      QMarginsF(points(paper.left), points(paper.top), points(paper.right), points(paper.bottom)),
      QPageLayout::Point};
}

}  // namespace

PdfPrintSurface::PdfPrintSurface() = default;

PdfPrintSurface::~PdfPrintSurface() {
  DropJob();
}

void PdfPrintSurface::SetPaper(const CupsPaper& paper) {
  const QPageLayout layout = LayoutOf(paper);
  if (!layout.isValid()) throw NoPrintableArea();
  layout_ = layout;
}

QByteArray PdfPrintSurface::TakeDocument() {
  return std::exchange(document_, {});
}

QSize PdfPrintSurface::BeginJob() {
  // The PDF is kept in memory and handed to CUPS from there: no file that a full, missing or
  // read-only temporary folder could stop, or that a signal could leave behind.
  document_.clear();
  buffer_ = std::make_unique<QBuffer>();
  buffer_->open(QIODevice::WriteOnly);
  writer_ = std::make_unique<QPdfWriter>(buffer_.get());
  writer_->setResolution(kDotsPerInch);
  if (!writer_->setPageLayout(layout_)) {
    DropJob();
    throw NoPrintableArea();
  }
  writer_->setTitle(QString());
  pageFailed_ = false;
  if (!painter_.begin(writer_.get())) {
    DropJob();
    throw PdfNotBegun();
  }
  return {writer_->width(), writer_->height()};
}

void PdfPrintSurface::SetFont(int size, const QString& name) {
  QFont font(name);
  // The em height in device pixels: size points of 1/72 inch at the printer's vertical dpi.
  const long pixels = std::lround(static_cast<double>(size) * writer_->logicalDpiY() / 72.0);
  font.setPixelSize(static_cast<int>(std::max(1L, pixels)));
  // Outline faces, which the PDF embeds, also among those that stand in for characters the face
  // lacks (Symbola for emoji, before a colour emoji face of bitmaps).
  font.setStyleStrategy(QFont::PreferOutline);
  painter_.setFont(font);
}

int PdfPrintSurface::TextWidth(const QString& text) {
  return painter_.fontMetrics().horizontalAdvance(text);
}

int PdfPrintSurface::TextHeight(const QString&) {
  // Qt measures one line of text as high as its font, whatever the characters (what
  // QFontMetrics::size gives for a single line), so the text need not be laid out again.
  return painter_.fontMetrics().height();
}

int PdfPrintSurface::FontHeight() {
  const QFontMetrics metrics = painter_.fontMetrics();
  return metrics.ascent() + metrics.descent();
}

int PdfPrintSurface::AverageCharWidth() {
  return painter_.fontMetrics().averageCharWidth();
}

void PdfPrintSurface::DrawText(int x, int y, const QString& text, Qt::LayoutDirection direction) {
  // The painter would otherwise take the direction from the text itself, which for a piece cut
  // from a longer text can differ from the direction of the whole.
  painter_.setLayoutDirection(direction);
  // Qt places text by its baseline; the channel places it by its top-left corner.
  painter_.drawText(x, y + painter_.fontMetrics().ascent(), text);
}

void PdfPrintSurface::NewPage() {
  if (!writer_->newPage()) pageFailed_ = true;
}

void PdfPrintSurface::EndJob() {
  const bool ended = painter_.end();
  writer_.reset();
  const bool whole = ended && !pageFailed_ && !buffer_->data().isEmpty();
  if (whole) document_ = buffer_->data();
  DropJob();
  if (!whole) throw PdfUnfinished();
}

void PdfPrintSurface::DropJob() {
  if (painter_.isActive()) painter_.end();
  writer_.reset();
  buffer_.reset();
}

void PdfPrintSurface::AbandonJob() {
  DropJob();
}
