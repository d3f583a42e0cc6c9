#include "reports/printer.h"

#include <QCoreApplication>
#include <utility>

#include "printing/printer_faults.h"

Printer::Printer(PrintSurfaceMaker makeSurface) : makeSurface_(std::move(makeSurface)) {}

Printer::Printer(std::unique_ptr<PrintSurface> surface) : surface_(std::move(surface)) {}

Printer::~Printer() {
  if (!printing_) return;
  try {
    surface_->EndJob();
  } catch (...) {  // NOLINT: the program is ending; there is no one left to tell
  }
}

PrintSurface& Printer::Surface() {
  if (!surface_) surface_ = makeSurface_();
  return *surface_;
}

void Printer::RequirePrinting() const {
  if (!printing_) throw EPrinter("Printer is not currently printing");
}

QSize Printer::BeginJob() {
  if (printing_) throw EPrinter("Printing in progress");
  // Busy from here: finding the printer dispatches the window's events, and a print started
  // meanwhile must find this job in progress.
  printing_ = true;
  QSize area;
  try {
    area = Surface().BeginJob();
  } catch (...) {
    printing_ = false;
    throw;
  }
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
  QCoreApplication::processEvents();
}

void Printer::EndJob() {
  RequirePrinting();
  // Still busy while the document is handed over (the window's events are dispatched then),
  // and free again afterwards even if the hand-over fails.
  struct FreeAfterwards {
    bool& printing;
    ~FreeAfterwards() { printing = false; }
  } freeAfterwards{printing_};
  surface_->EndJob();
}

void Printer::AbandonJob() {
  RequirePrinting();
  printing_ = false;
  surface_->AbandonJob();
}
