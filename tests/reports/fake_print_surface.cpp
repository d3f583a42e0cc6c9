/*
 * Records drawing calls in a log instead of printing, then rebuilds each job's lines from it.
 * Measuring and rebuilding share the same character widths, so pieces placed by TextWidth join
 * without gaps.
 */
#include "fake_print_surface.h"

#include <gtest/gtest.h>

#include <ostream>

QSize FakePrintSurface::BeginJob() {
  ++log_->jobsBegun;
  log_->page = 1;
  return printable_;
}

namespace {

// An "i" is 1 wide at any size, so width depends on the letters: "hi" at size 8 takes 8 + 1 = 9.
int CharWidth(QChar c, int size) {
  if (c == u'i') return 1;
  return c == u'\uFDFD' ? 100 * size : size;
}

}  // namespace

int FakePrintSurface::TextWidth(const QString& text) {
  int width = 0;
  for (const QChar c : text) width += CharWidth(c, size_);
  return width;
}

void FakePrintSurface::DrawText(int x, int y, const QString& text, Qt::LayoutDirection direction) {
  log_->drawn.push_back({log_->jobsBegun, log_->page, x, y, size_, text, direction});
}

void FakePrintSurface::NewPage() {
  ++log_->page;
}

void FakePrintSurface::EndJob() {
  ++log_->jobsEnded;
  // The last page's number is also the page count, as BeginJob starts at 1.
  log_->pagesPerJob.push_back(log_->page);
}

void PrintTo(const PrintedLine& line, std::ostream* os) {
  *os << "page " << line.page << " y " << line.y << " \"" << line.text.toStdString() << "\"";
}

std::vector<PrintedLine> PrintedLines(const PrintLog& log, int job) {
  std::vector<PrintedLine> lines;
  int nextX = 0;
  for (const DrawnText& piece : log.drawn) {
    if (piece.job != job) continue;
    // Only the newest line is compared, so a line's pieces must be drawn in succession.
    const bool sameLine =
        !lines.empty() && lines.back().page == piece.page && lines.back().y == piece.y;
    if (!sameLine) {
      lines.push_back({piece.page, piece.y, QString()});
      nextX = 0;
    }
    // A line's first piece must start at 0.
    EXPECT_EQ(piece.x, nextX) << "gap before \"" << piece.text.toStdString() << "\"";
    lines.back().text += piece.text;
    for (const QChar c : piece.text) nextX += CharWidth(c, piece.fontSize);
  }
  return lines;
}
