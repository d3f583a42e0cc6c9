#pragma once

// The printer as a line-oriented text channel: where each piece of a report's text goes on a page.

#include <QString>
#include <functional>
#include <string>

#include "printing/printer_faults.h"
#include "reports/printer.h"

/// The printer driven as a line-oriented text channel: text is written piece by piece, each line
/// is placed below the previous one in the font in force, text wider than the page wraps onto
/// the next line, and new pages begin by themselves. Positions are device pixels from the
/// top-left corner of the printable area.
///
/// Written text may carry a carriage return (draws what is pending), a line feed (ends the
/// line), a form feed (begins a new page) and a tab (moves to the next stop of eight average
/// character widths).
///
/// Each piece of written text keeps the reading direction that a text box gives it (that of its
/// first letter with a direction), and what it puts on one line is drawn as one run in that
/// direction: a right-to-left title reads in order on paper as on screen, also where it is longer
/// than the pending capacity or wraps onto further lines. Pieces follow each other left to right.
class PrinterTextChannel {
 public:
  /// Pending text is measured and placed on the line at the latest when this many characters are
  /// pending, so that no measurement takes longer than one of this many characters.
  static constexpr int kPendingCapacity = 128;

  explicit PrinterTextChannel(Printer& printer) : printer_(printer) {}
  /// Ends a job that is still open, so that the printer is never left busy.
  ~PrinterTextChannel();

  PrinterTextChannel(const PrinterTextChannel&) = delete;
  PrinterTextChannel& operator=(const PrinterTextChannel&) = delete;

  /// Begins a job on the printer, at the top-left corner of its first page. Throws EPrinter.
  void OpenJob();
  /// Sets the printer's font: size in whole points, then the face name. A printable area that
  /// has no room for the report's lines in that font ends the job, without printing anything,
  /// in an EPrinter: it would take a page or more for each character.
  void SetFont(int size, const QString& name);
  void WriteText(const QString& text);
  /// Draws the pending text and ends the line.
  void EndLine();
  /// Draws the pending text, ends the page and hands the document to the printer.
  void CloseJob();
  /// Ends the job without printing anything, in fault.
  [[noreturn]] void RefuseJob(const EPrinter& fault);

  /// Writes what writeLines writes from the top-left corner of the open job's first page, and
  /// returns the pages it takes. It is drawn as it is placed while it keeps within mostPages;
  /// past them it is only placed, to count the pages it would take, and the job is left to be
  /// refused. A fault of writeLines ends the writing where it was raised; Pages() then says how
  /// far it came.
  int WriteWithin(const std::function<void(PrinterTextChannel&)>& writeLines, int mostPages);
  /// The pages begun so far.
  int Pages() const { return pages_; }
  /// Whether this channel's job is still open (a refusal ends it).
  bool Open() const { return open_; }

 private:
  void StartAtTop();
  void RequireRoomForLines();
  /// The longest start of text that fits in width, at least one character when none does and
  /// x is 0; its width.
  QString FittingPart(const QString& text, int width, int* partWidth);
  void Flush();
  void Place();
  void DrawRun();
  void NewLine();
  void NewPage();
  void Tab();

  Printer& printer_;
  bool open_ = false;    // this channel's job is the printer's open job
  bool drawing_ = true;  // placed text is drawn; false once past the most pages
  int mostPages_ = 0;    // the most pages drawn, for WriteWithin
  int pages_ = 0;        // pages begun, counting or drawing
  int x_ = 0;
  int y_ = 0;
  int pageWidth_ = 0;
  int pageHeight_ = 0;
  int lineHeight_ = 0;  // 0 while nothing has been drawn on the line
  QString pending_;
  Qt::LayoutDirection direction_ = Qt::LeftToRight;  // of the piece that the pending text is from
  // Text placed on the current line and not drawn yet: drawn in one piece at runX_.
  QString run_;
  int runX_ = 0;
};
