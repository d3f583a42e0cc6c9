#include "printing/qt_print_surface.h"

#include <cups/cups.h>

#include <QBuffer>
#include <QFontMetrics>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <chrono>
#include <cmath>
#include <string_view>

#include "printing/away_from_window.h"
#include "printing/cups_queue.h"
#include "printing/lp_options.h"
#include "printing/printer_faults.h"

namespace {

// The longest the program waits for one answer of the CUPS scheduler, so that a fault is shown
// within about ten seconds of a press even when the scheduler has stopped answering.
constexpr auto kCupsAnswerTime = std::chrono::seconds(8);
constexpr int kDotsPerInch = 1200;

// Options sent with every job, besides the paper the report was laid out for.
// pdftops-renderer: on a PostScript queue, and on "print to PDF" queues that go through
// PostScript, the default pdftops step turns the TrueType subset that Qt embeds into bitmap
// (Type 3) fonts; pdftocairo keeps the glyphs as outlines, so the text stays sharp and readable.
const JobOption kJobOptions[] = {{"pdftops-renderer", "pdftocairo"}};

[[noreturn]] void NotSent(const QString& reason) {
  throw EPrinter(("The report could not be sent to the printer: " + reason).toStdString());
}

// The fault for a request the scheduler did not answer as asked.
[[noreturn]] void CupsFault(const CupsAnswer& answer) {
  switch (answer.outcome) {
    case CupsAnswer::kTimedOut:
      NotSent(QStringLiteral("the printing system (CUPS) did not answer within %1 seconds")
                  .arg(std::chrono::seconds(kCupsAnswerTime).count()));
    case CupsAnswer::kUnreachable:
      NotSent(QStringLiteral("the printing system (CUPS) is not running"));
    default:
      NotSent(QString::fromStdString(answer.error));
  }
}

// Whether an option names the paper: media (media=A4) or the PPD's PageSize (PageSize=Legal).
bool IsPaperOption(const JobOption& option) {
  return option.name == "media" || option.name == "PageSize";
}

// The paper that the user saved for the printer, among the queue's own; invalid when none is
// saved or the queue has no such paper. A saved media may name it as the queue's driver does
// ("A4"), by its PWG name ("iso_a4_210x297mm") or by its old name ("a4"), and may list a tray
// or a type after it ("A4,tray-1").
QPageSize SavedPaper(const QPrinterInfo& info, const std::vector<JobOption>& saved) {
  for (const JobOption& option : saved) {
    if (!IsPaperOption(option)) continue;
    const std::string name = option.value.substr(0, option.value.find(','));
    pwg_media_t* media = pwgMediaForPWG(name.c_str());
    if (!media) media = pwgMediaForLegacy(name.c_str());
    if (!media) media = pwgMediaForPPD(name.c_str());
    for (const QPageSize& paper : info.supportedPageSizes()) {
      if (paper.key().compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) return paper;
      // Sizes are compared in hundredths of millimetres, CUPS's own unit, to the nearest one.
      const QSizeF size = paper.size(QPageSize::Millimeter) * 100;
      if (media && std::abs(size.width() - media->width) <= 1 &&
          std::abs(size.height() - media->length) <= 1) {
        return paper;
      }
    }
  }
  return {};
}

CupsAnswer AskCups(const std::function<CupsAnswer(CupsDeadline)>& request) {
  CupsAnswer answer;
  const CupsDeadline deadline = std::chrono::steady_clock::now() + kCupsAnswerTime;
  RunAwayFromWindow([&] { answer = request(deadline); });
  return answer;
}

}  // namespace

QtPrintSurface::QtPrintSurface() = default;

QtPrintSurface::~QtPrintSurface() {
  DropJob();
}

void QtPrintSurface::FindQueue() {
  const std::string kept = queue_;
  const CupsAnswer answer =
      AskCups([&](CupsDeadline deadline) { return FindCupsQueue(kept, deadline); });
  if (!kept.empty()) {
    if (answer.outcome == CupsAnswer::kDone) {
      savedOptions_ = answer.savedOptions;
      return;
    }
    if (answer.outcome == CupsAnswer::kNotFound) {
      // The next press looks for the default printer again.
      queue_.clear();
      throw EPrinter("Printer selected is not valid");
    }
    CupsFault(answer);
  }
  if (answer.outcome == CupsAnswer::kNotFound || answer.outcome == CupsAnswer::kUnreachable) {
    throw EPrinter("There is no default printer currently selected");
  }
  if (answer.outcome != CupsAnswer::kDone) CupsFault(answer);

  // The queue's paper and printable area as Qt reads them from its PPD: the scheduler has just
  // answered, so these requests come back at once. The paper is the one the user saved for the
  // printer, else the queue's default.
  const QPrinterInfo info =
      QPrinterInfo::printerInfo(QString::fromStdString(QueueOf(answer.queue)));
  if (info.isNull()) throw EPrinter("There is no default printer currently selected");
  QPrinter printer(info, QPrinter::HighResolution);
  QPageSize paper = SavedPaper(info, answer.savedOptions);
  if (!paper.isValid()) paper = info.defaultPageSize();
  if (paper.isValid()) printer.setPageSize(paper);
  layout_ = printer.pageLayout();
  if (!layout_.isValid()) throw EPrinter("Printer selected is not valid");
  queue_ = answer.queue;
  savedOptions_ = answer.savedOptions;
}

QSize QtPrintSurface::BeginJob() {
  FindQueue();
  // The PDF is kept in memory and handed to CUPS from there: no file that a full, missing or
  // read-only temporary folder could stop, or that a signal could leave behind.
  document_ = std::make_unique<QBuffer>();
  document_->open(QIODevice::WriteOnly);
  writer_ = std::make_unique<QPdfWriter>(document_.get());
  writer_->setResolution(kDotsPerInch);
  writer_->setPageLayout(layout_);
  writer_->setTitle(QString());
  pageFailed_ = false;
  if (!painter_.begin(writer_.get())) {
    DropJob();
    throw EPrinter("Printer selected is not valid");
  }
  return {writer_->width(), writer_->height()};
}

void QtPrintSurface::SetFont(int size, const QString& name) {
  QFont font(name);
  // The em height in device pixels: size points of 1/72 inch at the printer's vertical dpi.
  const long pixels = std::lround(static_cast<double>(size) * writer_->logicalDpiY() / 72.0);
  font.setPixelSize(static_cast<int>(std::max(1L, pixels)));
  // Outline faces, which the PDF embeds, also among those that stand in for characters the face
  // lacks (Symbola for emoji, before a colour emoji face of bitmaps).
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
  if (!writer_->newPage()) pageFailed_ = true;
}

void QtPrintSurface::EndJob() {
  const bool ended = painter_.end();
  writer_.reset();
  if (!ended || pageFailed_ || document_->data().isEmpty()) {
    DropJob();
    NotSent(QStringLiteral("the PDF was left unfinished."));
  }
  // The options the user saved for the printer go with the job, as with lp, but for the paper:
  // the job names the paper the report was laid out for, as Qt's own CUPS printing sent it,
  // which is the saved one when the queue has it. The program's own options come last and win.
  std::vector<JobOption> options;
  for (const JobOption& option : savedOptions_) {
    if (!IsPaperOption(option)) options.push_back(option);
  }
  options.insert(options.end(), std::begin(kJobOptions), std::end(kJobOptions));
  options.push_back({"media", layout_.pageSize().key().toStdString()});
  const std::string queue = queue_;
  const QByteArray& pdf = document_->data();
  const std::string_view document(pdf.constData(), static_cast<std::size_t>(pdf.size()));
  const CupsAnswer answer = AskCups(
      [&](CupsDeadline deadline) { return SubmitCupsJob(queue, document, options, deadline); });
  DropJob();
  if (answer.outcome != CupsAnswer::kDone) CupsFault(answer);
}

void QtPrintSurface::DropJob() {
  if (painter_.isActive()) painter_.end();
  writer_.reset();
  document_.reset();
}
