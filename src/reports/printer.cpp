/*
 * Passes measuring and drawing on to the surface, gated by printing_: BeginJob sets it, EndJob and
 * AbandonJob clear it, and the calls that need a job throw while it is false. The font is stored
 * here too, so it can be chosen before a job exists.
 */
#include "reports/printer.h"

#include <utility>

#include "printing/printer_faults.h"

Printer::Printer(std::unique_ptr<PrintSurface> surface) : surface_(std::move(surface)) {}

Printer::~Printer() {
  if (!printing_) return;
  try {
    surface_->EndJob();
  } catch (...) {  // NOLINT: the program is ending; there is no one left to tell
  }
}

void Printer::RequirePrinting() const {
  if (!printing_) throw EPrinter(kNotPrinting);
}

QSize Printer::BeginJob() {
  if (printing_) throw EPrinter(kPrintingInProgress);
  const QSize area = surface_->BeginJob();
  // Set only after the surface has begun, so that a throw from it leaves the printer free for
  // another try.
  printing_ = true;
  // A font set between jobs was only stored; the surface first gets it here.
  surface_->SetFont(fontSize_, fontName_);
  return area;
}

void Printer::SetFont(int size, const QString& name) {
  fontSize_ = size;
  fontName_ = name;
  if (printing_) surface_->SetFont(fontSize_, fontName_);
}

int Printer::TextWidth(const QString& text) {
  RequirePrinting();
  return surface_->TextWidth(text);
}

int Printer::TextHeight(const QString& text) {
  RequirePrinting();
  return surface_->TextHeight(text);
}

int Printer::FontHeight() {
  RequirePrinting();
  return surface_->FontHeight();
}

int Printer::AverageCharWidth() {
  RequirePrinting();
  return surface_->AverageCharWidth();
}

void Printer::DrawText(int x, int y, const QString& text, Qt::LayoutDirection direction) {
  RequirePrinting();
  surface_->DrawText(x, y, text, direction);
}

void Printer::NewPage() {
  RequirePrinting();
  surface_->NewPage();
}

void Printer::EndJob() {
  RequirePrinting();
  // Free again afterwards, also when the document cannot be finished.
  struct FreeAfterwards {
    bool& printing;
    // Runs on return and on a throw alike, clearing printing_ itself through the reference.
    ~FreeAfterwards() { printing = false; }
  } freeAfterwards{printing_};
  surface_->EndJob();
}

void Printer::AbandonJob() {
  RequirePrinting();
  // Cleared first, so that a throw from the surface cannot leave the printer busy.
  printing_ = false;
  surface_->AbandonJob();
}
