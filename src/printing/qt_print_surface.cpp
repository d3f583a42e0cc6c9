#include "printing/qt_print_surface.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QLocale>
#include <QPageSize>
#include <chrono>
#include <cmath>
#include <string_view>

#include "printing/away_from_window.h"
#include "printing/cups_queue.h"
#include "printing/printer_faults.h"

namespace {

// The longest one press waits on the CUPS scheduler, all its requests together, so that a fault
// is shown within about ten seconds of a press even when the scheduler has stopped answering.
constexpr auto kCupsAnswerTime = std::chrono::seconds(8);
// How long past its deadline the window waits for the work that asks CUPS: that work ends by
// itself at the deadline unless it hangs where no deadline reaches (a name lookup, a file on a
// network home), and is then left to end in the background.
constexpr auto kWorkEndsAfterDeadline = std::chrono::milliseconds(500);
constexpr int kDotsPerInch = 1200;

// Options sent with every job, besides the paper the report was laid out for.
// pdftops-renderer: on a PostScript queue, and on "print to PDF" queues that go through
// PostScript, the default pdftops step turns the TrueType subset that Qt embeds into bitmap
// (Type 3) fonts; pdftocairo keeps the glyphs as outlines, so the text stays sharp and readable.
const JobOption kJobOptions[] = {{"pdftops-renderer", "pdftocairo"}};

// Why the scheduler did not do what it was asked, in the user's words.
QString Reason(const CupsAnswer& answer) {
  const auto seconds = std::chrono::seconds(kCupsAnswerTime).count();
  const QString server = QString::fromStdString(answer.server);
  const QString queue = QString::fromStdString(answer.queue);
  switch (answer.outcome) {
    case CupsAnswer::kTimedOut:
      return QStringLiteral("the printing system (CUPS) did not answer within %1 seconds")
          .arg(seconds);
    case CupsAnswer::kUnreachable:
      return QStringLiteral("the printing system (CUPS) is not running");
    case CupsAnswer::kServerNotFound:
      return QStringLiteral(
                 "the print server \"%1\" could not be found: no address is known "
                 "for that name")
          .arg(server);
    case CupsAnswer::kLookupTimedOut:
      return QStringLiteral(
                 "the print server \"%1\" could not be found by name within %2 "
                 "seconds")
          .arg(server)
          .arg(seconds);
    case CupsAnswer::kSettingsTimedOut:
      return QStringLiteral(
                 "the printing settings (lpoptions, client.conf) could not be read "
                 "within %1 seconds")
          .arg(seconds);
    case CupsAnswer::kNeedsPassword:
      return QStringLiteral(
                 "the printer \"%1\" asks for a user name and password, and this "
                 "program does not send them")
          .arg(queue);
    case CupsAnswer::kForbidden:
      return QStringLiteral("the printer \"%1\" does not take jobs from this user").arg(queue);
    case CupsAnswer::kUnreadable:
      if (!answer.error.empty()) {
        return QStringLiteral("the printing system (CUPS) answered with the error \"%1\"")
            .arg(QString::fromStdString(answer.error));
      }
      return QStringLiteral("the printing system (CUPS) gave an answer that could not be read");
    default:
      return QString::fromStdString(answer.error);
  }
}

// The fault for a printer that the user's settings name and that the scheduler does not have.
[[noreturn]] void NamedPrinterMissing(const CupsAnswer& answer) {
  const QString queue = QString::fromStdString(answer.queue);
  QString where;
  switch (answer.chosenBy) {
    case LpOptions::ChoiceSource::kLpdest:
      where = QStringLiteral("the environment variable LPDEST");
      break;
    case LpOptions::ChoiceSource::kPrinter:
      where = QStringLiteral("the environment variable PRINTER");
      break;
    default:
      where = QStringLiteral("the default in %1").arg(QString::fromStdString(answer.choiceFile));
      break;
  }
  // Set but empty, LPDEST or PRINTER still chooses, as with lp: no printer at all.
  const QString message =
      queue.isEmpty()
          ? QStringLiteral("%1 is set but names no printer").arg(where)
          : QStringLiteral("There is no printer \"%1\", which %2 names").arg(queue, where);
  throw EPrinter((message.left(1).toUpper() + message.mid(1)).toStdString());
}

// The fault for a request the scheduler did not answer as asked.
[[noreturn]] void CupsFault(const CupsAnswer& answer) {
  QString message = "The report could not be sent to the printer: " + Reason(answer);
  if (answer.mayStillPrint) {
    message +=
        ". The printing system had taken the report and could not be told to cancel it, so the "
        "report may still print when the printing system recovers";
  }
  throw EPrinter(message.toStdString());
}

const std::string kNoPrintableArea = std::string(kReportCannotBePrinted) +
                                     "the margins of the printer's paper leave nothing to print on";

// The paper for a printer that names none, such as a raw queue, which hands the document on as
// it is: the one of the user's locale, Letter where US measures are used and A4 elsewhere, with
// no margins, as Qt's printing laid such a queue's jobs out.
CupsPaper LocalePaper() {
  if (QLocale::system().measurementSystem() == QLocale::ImperialUSSystem) {
    return {"na_letter_8.5x11in", 21590, 27940, 0, 0, 0, 0};
  }
  return {"iso_a4_210x297mm", 21000, 29700, 0, 0, 0, 0};
}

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

QtPrintSurface::QtPrintSurface() = default;

QtPrintSurface::~QtPrintSurface() {
  DropJob();
}

CupsAnswer QtPrintSurface::AskCups(std::function<CupsAnswer(CupsDeadline, CupsProgress*)> request,
                                   std::chrono::steady_clock::duration pastDeadline) {
  const auto start = std::chrono::steady_clock::now();
  const CupsDeadline deadline = start + cupsTimeLeft_;
  // Owned by the work, which may outlive this call when it hangs where no deadline reaches.
  const auto progress = std::make_shared<CupsProgress>();
  const auto answer = std::make_shared<CupsAnswer>();
  const bool ended = RunAwayFromWindow(
      [=, request = std::move(request)] { *answer = request(deadline, progress.get()); },
      deadline + pastDeadline + kWorkEndsAfterDeadline);
  cupsTimeLeft_ -= std::min<std::chrono::steady_clock::duration>(
      cupsTimeLeft_, std::chrono::steady_clock::now() - start);
  return ended ? *answer : progress->Abandoned();
}

void QtPrintSurface::FindQueue() {
  const std::string kept = queue_;
  const CupsAnswer answer =
      AskCups([kept](CupsDeadline deadline,
                     CupsProgress* progress) { return FindCupsQueue(kept, deadline, progress); },
              {});
  if (answer.outcome == CupsAnswer::kNotFound) {
    if (answer.chosenBy != LpOptions::ChoiceSource::kNone) NamedPrinterMissing(answer);
    if (kept.empty()) throw EPrinter("There is no default printer currently selected");
    // The next press looks for the default printer again.
    queue_.clear();
    throw EPrinter("Printer selected is not valid");
  }
  if (answer.outcome == CupsAnswer::kUnreachable && kept.empty()) {
    throw EPrinter("There is no default printer currently selected");
  }
  if (answer.outcome != CupsAnswer::kDone) CupsFault(answer);
  CupsPaper paper = answer.paper ? *answer.paper : LocalePaper();
  // A job sent to a class names no paper the user did not save: its member takes its own.
  if (answer.isClass) paper.media.clear();
  const QPageLayout layout = LayoutOf(paper);
  if (!layout.isValid()) throw EPrinter(kNoPrintableArea);
  // The paper is looked up anew at every press: the user may have saved another one meanwhile.
  queue_ = answer.queue;
  savedOptions_ = answer.savedOptions;
  paper_ = paper;
  layout_ = layout;
}

QSize QtPrintSurface::BeginJob() {
  // One allowance of waiting on CUPS for the press, shared by finding the printer and handing
  // the report over; the program's own work of laying the report out is not counted.
  cupsTimeLeft_ = kCupsAnswerTime;
  FindQueue();
  // The PDF is kept in memory and handed to CUPS from there: no file that a full, missing or
  // read-only temporary folder could stop, or that a signal could leave behind.
  document_ = std::make_unique<QBuffer>();
  document_->open(QIODevice::WriteOnly);
  writer_ = std::make_unique<QPdfWriter>(document_.get());
  writer_->setResolution(kDotsPerInch);
  if (!writer_->setPageLayout(layout_)) {
    DropJob();
    throw EPrinter(kNoPrintableArea);
  }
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
    throw EPrinter("The report could not be sent to the printer: the PDF was left unfinished.");
  }
  // The options the user saved for the printer go with the job, as with lp. The job names the
  // paper the report was laid out for: the saved paper option does when the printer has that
  // paper, else the printer's default is asked for by name. The program's own options come last
  // and win.
  std::vector<JobOption> options;
  for (const JobOption& option : savedOptions_) {
    if (!IsPaperOption(option) || paper_.media.empty()) options.push_back(option);
  }
  options.insert(options.end(), std::begin(kJobOptions), std::end(kJobOptions));
  if (!paper_.media.empty()) options.push_back({"media", paper_.media});
  const CupsAnswer answer = AskCups(
      [queue = queue_, pdf = document_->data(), options](CupsDeadline deadline,
                                                         CupsProgress* progress) {
        const std::string_view document(pdf.constData(), static_cast<std::size_t>(pdf.size()));
        return SubmitCupsJob(queue, document, options, deadline, progress);
      },
      kCupsCancelTime);
  DropJob();
  if (answer.outcome != CupsAnswer::kDone) CupsFault(answer);
}

void QtPrintSurface::DropJob() {
  if (painter_.isActive()) painter_.end();
  writer_.reset();
  document_.reset();
}

void QtPrintSurface::AbandonJob() {
  DropJob();
}
