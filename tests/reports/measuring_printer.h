#pragma once

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>

/// A test suite with a PDF page like the program's for the private scheduler's default queue,
/// used only to measure what the program lays out: it is never printed. The paper and printable
/// area are the ones that libcups's own media lookup gives for the queue.
class MeasuringPrinterTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    ASSERT_NE(dest, nullptr) << "run under scripts/cups-private";
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    cups_size_t size{};
    const bool found =
        info && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) != 0;
    cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    ASSERT_TRUE(found) << "the queue gives no default paper";
    const auto points = [](int hundredths) { return hundredths * 72.0 / 2540.0; };
    paper_ = new QBuffer;
    measure_ = new QPdfWriter(paper_);
    measure_->setResolution(1200);
    measure_->setPageLayout(QPageLayout(
        QPageSize(QSizeF(points(size.width), points(size.length)), QPageSize::Point, QString(),
                  QPageSize::FuzzyMatch),
        QPageLayout::Portrait,
        QMarginsF(points(size.left), points(size.top), points(size.right), points(size.bottom)),
        QPageLayout::Point));
  }
  static void TearDownTestSuite() {
    delete measure_;
    measure_ = nullptr;
    delete paper_;
    paper_ = nullptr;
  }

  static inline QPdfWriter* measure_ = nullptr;
  static inline QBuffer* paper_ = nullptr;
};
