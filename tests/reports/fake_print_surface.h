#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "reports/print_surface.h"

/// One piece of text as the fake printer received it.
struct DrawnText {
  int job;
  int page;
  int x;
  int y;
  int fontSize;
  QString text;
  Qt::LayoutDirection direction;
};

/// What a FakePrintSurface saw, kept by the test after the printer has taken the surface.
struct PrintLog {
  std::vector<DrawnText> drawn;
  int jobsBegun = 0;
  int jobsEnded = 0;
  int jobsAbandoned = 0;
  int page = 0;  ///< pages begun in the current job
  std::vector<int> pagesPerJob;
};

/// A printing device with fixed metrics, so that positions can be worked out by hand. In a font
/// of size s: every character is s pixels wide except "i", which is 1 pixel wide (to reach any
/// x), and the ligature U+FDFD, which is 100s wide, as on paper it is wider than a dozen letters;
/// a text is 2s high, the font 3s high; the average character is s wide.
class FakePrintSurface : public PrintSurface {
 public:
  FakePrintSurface(std::shared_ptr<PrintLog> log, QSize printable)
      : log_(std::move(log)), printable_(printable) {}

  QSize BeginJob() override;
  void SetFont(int size, const QString&) override { size_ = size; }
  int TextWidth(const QString& text) override;
  int TextHeight(const QString&) override { return 2 * size_; }
  int FontHeight() override { return 3 * size_; }
  int AverageCharWidth() override { return size_; }
  void DrawText(int x, int y, const QString& text, Qt::LayoutDirection direction) override;
  void NewPage() override;
  void EndJob() override;
  void AbandonJob() override { ++log_->jobsAbandoned; }

 private:
  std::shared_ptr<PrintLog> log_;
  QSize printable_;
  int size_ = 0;
};

/// One printed line rebuilt from the pieces drawn at the same height of the same page.
struct PrintedLine {
  int page;
  int y;
  QString text;
  friend bool operator==(const PrintedLine&, const PrintedLine&) = default;
};

void PrintTo(const PrintedLine& line, std::ostream* os);

/// The lines of one job, in the order drawn. Pieces of a line must follow each other without a
/// gap; a gap is reported as a test failure.
std::vector<PrintedLine> PrintedLines(const PrintLog& log, int job = 1);
