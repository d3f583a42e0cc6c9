#include "reports/printer_text_channel.h"

#include <algorithm>
#include <string>

#include "printing/printer_faults.h"

PrinterTextChannel::~PrinterTextChannel() {
  if (!open_) return;
  open_ = false;
  try {
    printer_.EndJob();
  } catch (...) {  // NOLINT: a destructor must not throw; the fault that got here wins
  }
}

void PrinterTextChannel::OpenJob() {
  const QSize area = printer_.BeginJob();
  open_ = true;
  pageWidth_ = area.width();
  pageHeight_ = area.height();
  StartAtTop();
}

void PrinterTextChannel::StartAtTop() {
  pages_ = 1;
  drawing_ = true;
  x_ = 0;
  y_ = 0;
  lineHeight_ = 0;
  pending_.clear();
  direction_ = Qt::LeftToRight;
  run_.clear();
}

int PrinterTextChannel::WriteWithin(const std::function<void(PrinterTextChannel&)>& writeLines,
                                    int mostPages) {
  printer_.RequirePrinting();
  mostPages_ = mostPages;
  StartAtTop();
  writeLines(*this);
  Flush();
  return pages_;
}

void PrinterTextChannel::SetFont(int size, const QString& name) {
  // Text already placed was measured in the font it replaces: it is drawn in that font.
  DrawRun();
  printer_.SetFont(size, name);
  RequireRoomForLines();
}

// A page must hold two lines of text, one below the other, each as wide as a tab stop: a line
// with text begins a new page when it leaves less than two of its own lines below it, and a tab
// that finds no stop on the line ends it. Paper with less room (a queue with a 10-point label, or
// margins that leave a sliver) would take a page for every line or every character.
void PrinterTextChannel::RequireRoomForLines() {
  const int line = printer_.TextHeight(QStringLiteral("X")) + 2;
  if (pageHeight_ >= 3 * line && pageWidth_ >= 8 * printer_.AverageCharWidth()) return;
  RefuseJob(NoRoomForLines());
}

void PrinterTextChannel::RefuseJob(const EPrinter& fault) {
  open_ = false;
  printer_.AbandonJob();
  throw fault;
}

void PrinterTextChannel::WriteText(const QString& text) {
  printer_.RequirePrinting();
  if (text.isEmpty()) return;
  // The direction in which a text box shows the text, decided once for all of it.
  const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  if (direction != direction_) {
    Flush();
    direction_ = direction;
  }
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'\r':
        Flush();
        break;
      case u'\n':
        Flush();
        NewLine();
        break;
      case u'\f':
        Flush();
        NewPage();
        break;
      case u'\t':
        Flush();
        Tab();
        break;
      default:
        pending_.append(c);
        // A character made of two halves is never split between two measurements.
        if (pending_.size() >= kPendingCapacity && !c.isHighSurrogate()) Place();
    }
  }
}

void PrinterTextChannel::EndLine() {
  WriteText(QStringLiteral("\r\n"));
}

void PrinterTextChannel::CloseJob() {
  Flush();
  open_ = false;
  printer_.EndJob();
}

void PrinterTextChannel::Flush() {
  Place();
  DrawRun();
}

// Places the pending text at the current position; what does not fit before the right edge of
// the printable area goes on at the start of the next line.
void PrinterTextChannel::Place() {
  QString run = std::move(pending_);
  pending_.clear();
  while (!run.isEmpty()) {
    int width = 0;
    QString part = FittingPart(run, pageWidth_ - x_, &width);
    if (part.isEmpty() && x_ == 0) {
      // Not even one character fits on an empty line: draw it anyway, past the edge, so that
      // the text moves on instead of opening empty lines for ever.
      part = run.left(run.front().isHighSurrogate() && run.size() >= 2 ? 2 : 1);
      width = printer_.TextWidth(part);
    }
    if (!part.isEmpty()) {
      const int height = printer_.TextHeight(part);
      if (lineHeight_ < height) lineHeight_ = height + 2;
      if (run_.isEmpty()) runX_ = x_;
      run_ += part;
    }
    run.remove(0, part.size());
    if (run.isEmpty()) {
      x_ += width;
    } else {
      DrawRun();
      NewLine();
    }
  }
}

namespace {

// Where the character after the first n of text ends, and where the one before them begins; a
// character made of two halves is never split.
qsizetype NextEnd(const QString& text, qsizetype n) {
  return n + 1 < text.size() && text[n].isHighSurrogate() && text[n + 1].isLowSurrogate() ? n + 2
                                                                                          : n + 1;
}
qsizetype PreviousEnd(const QString& text, qsizetype n) {
  return n >= 2 && text[n - 1].isLowSurrogate() ? n - 2 : n - 1;
}

}  // namespace

// A text too wide for the room is cut where its average character width says, then moved a
// character at a time to the longest start that fits, so that a line is found in a few
// measurements rather than one for every character cut off (a schedule row on a label loses
// tens of characters at each cut). Widths grow with the characters added, so this is the cut
// that taking characters off the end one by one would find.
QString PrinterTextChannel::FittingPart(const QString& text, int room, int* partWidth) {
  const int whole = printer_.TextWidth(text);
  if (whole <= room) {
    *partWidth = whole;
    return text;
  }
  qsizetype n =
      whole > 0
          ? static_cast<qsizetype>(static_cast<long long>(text.size()) * std::max(room, 0) / whole)
          : 0;
  n = std::min(n, text.size() - 1);
  if (n > 0 && text[n - 1].isHighSurrogate()) --n;
  int width = printer_.TextWidth(text.left(n));
  if (width <= room) {
    for (qsizetype next = NextEnd(text, n); next < text.size(); next = NextEnd(text, n)) {
      const int nextWidth = printer_.TextWidth(text.left(next));
      if (nextWidth > room) break;
      n = next;
      width = nextWidth;
    }
  } else {
    while (n > 0 && width > room) {
      n = PreviousEnd(text, n);
      width = printer_.TextWidth(text.left(n));
    }
  }
  *partWidth = width;
  return text.left(n);
}

// Drawn whole, so that the platform orders the characters of the run as one text: parts drawn
// one after the other from left to right would put a right-to-left text's parts in reverse.
void PrinterTextChannel::DrawRun() {
  if (run_.isEmpty()) return;
  if (drawing_) printer_.DrawText(runX_, y_, run_, direction_);
  run_.clear();
}

void PrinterTextChannel::NewLine() {
  x_ = 0;
  y_ += lineHeight_ != 0 ? lineHeight_ : printer_.FontHeight();
  if (y_ > pageHeight_ - 2 * lineHeight_) NewPage();
  lineHeight_ = 0;
}

void PrinterTextChannel::NewPage() {
  ++pages_;
  // Past the most pages the report is only counted: it is refused once its pages are known.
  drawing_ = drawing_ && (mostPages_ <= 0 || pages_ <= mostPages_);
  if (drawing_) printer_.NewPage();
  x_ = 0;
  y_ = 0;
  lineHeight_ = 0;
}

void PrinterTextChannel::Tab() {
  const int stop = std::max(1, 8 * printer_.AverageCharWidth());
  // The smallest multiple of the stop that is greater than x + 1.
  const int next = ((x_ + 1) / stop + 1) * stop;
  if (next > pageWidth_) {
    NewLine();
  } else {
    x_ = next;
  }
}
