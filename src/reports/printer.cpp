#include "reports/printer.h"

#include <QCoreApplication>

#include "reports/printer_faults.h"
#include "reports/qt_print_surface.h"

Printer::Printer() = default;

Printer::Printer(std::unique_ptr<PrintSurface> surface) : surface_(std::move(surface)) {}

Printer::~Printer() {
  if (printing_) surface_->EndJob();
}

PrintSurface& Printer::Surface() {
  // Made at the first print, so that a program that never prints never asks CUPS for anything.
  if (!surface_) surface_ = std::make_unique<QtPrintSurface>();
  return *surface_;
}

void Printer::RequirePrinting() const {
  if (!printing_) throw EPrinter("Printer is not currently printing");
}

QSize Printer::BeginJob() {
  if (printing_) throw EPrinter("Printing in progress");
  const QSize area = Surface().BeginJob();
  printing_ = true;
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
  // The job counts as ended even if the hand-over fails, so that the printer is free again.
  printing_ = false;
  surface_->EndJob();
}
