#pragma once

#include <QString>
#include <vector>

/// One word of a PDF's text layer with its box in PDF points, y growing downwards.
struct PdfWord {
  double xMin;
  double yMin;
  double xMax;
  double yMax;
  QString text;
};

/// The words printed on one line of one page, left to right.
struct PdfLine {
  int page;
  double top;  ///< the smallest yMin of its words
  std::vector<PdfWord> words;
  /// The words joined by one blank each: pdftotext keeps no runs of blanks.
  QString Text() const;
};

/// Reads the text layer of a PDF (pdftotext -bbox-layout) and groups its words into lines by
/// page and height, top to bottom. Nothing when pdftotext fails.
std::vector<PdfLine> ReadPdfLines(const QString& path);

/// The number of pages of a PDF as pdftotext sees them.
int PdfPageCount(const QString& path);
