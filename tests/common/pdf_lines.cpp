/*
 * Runs pdftotext on a PDF and reads the XML it prints, either to gather the words into printed
 * lines or to count the pages. Words are collected in the order of the XML, sorted by page, height
 * and left edge, and then cut into lines in one pass that relies on that order. Each call runs the
 * tool anew, and a failed run ends as an empty result.
 */
#include "common/pdf_lines.h"

#include "common/run_tool.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

QString PdfLine::Text() const {
  QStringList texts;
  for (const PdfWord& word : words) texts << word.text;
  return texts.join(u' ');
}

namespace {

QByteArray BoundingBoxLayout(const QString& path) {
  const ToolRun pdftotext = RunTool("pdftotext", {"-bbox-layout", path, "-"}, 60000);
  if (!pdftotext.Succeeded()) {
    qWarning("pdftotext failed on %s: %s", qPrintable(path), pdftotext.errors.constData());
    // Empty XML puts the reader into its error state at once, so the callers' loops end with no
    // lines or 0 pages.
    return {};
  }
  return pdftotext.output;
}

double Attribute(const QXmlStreamReader& xml, const char* name) {
  return xml.attributes().value(QLatin1String(name)).toDouble();
}

}  // namespace

std::vector<PdfLine> ReadPdfLines(const QString& path) {
  std::vector<PdfLine> lines;
  QXmlStreamReader xml(BoundingBoxLayout(path));
  int page = 0;
  std::vector<std::pair<int, PdfWord>> words;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"page") {
      ++page;
    } else if (xml.name() == u"word") {
      PdfWord word{Attribute(xml, "xMin"), Attribute(xml, "yMin"), Attribute(xml, "xMax"),
                   Attribute(xml, "yMax"), QString()};
      // This moves the reader on to the word's end tag, so the box had to be taken from the
      // attributes first.
      word.text = xml.readElementText();
      words.emplace_back(page, word);
    }
  }
  // pdftotext may put the columns of one printed line into separate blocks: regroup by height.
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    if (std::abs(a.second.yMin - b.second.yMin) > 0.5) return a.second.yMin < b.second.yMin;
    return a.second.xMin < b.second.xMin;
  });
  for (const auto& [wordPage, word] : words) {
    // The height is compared with the line's top: after a word at 100.0, one at 100.4 joins the
    // line and one at 100.6 starts the next.
    if (lines.empty() || lines.back().page != wordPage ||
        std::abs(lines.back().top - word.yMin) > 0.5) {
      lines.push_back({wordPage, word.yMin, {}});
    }
    // Within a line the words come by xMin, so a later one may lie slightly higher: 100.4 followed
    // by 100.0 lowers the top to 100.0.
    lines.back().top = std::min(lines.back().top, word.yMin);
    lines.back().words.push_back(word);
  }
  return lines;
}

int PdfPageCount(const QString& path) {
  int pages = 0;
  QXmlStreamReader xml(BoundingBoxLayout(path));
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"page") ++pages;
  }
  return pages;
}
