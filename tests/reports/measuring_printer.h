#pragma once

#include <gtest/gtest.h>

#include <QPrinter>
#include <QPrinterInfo>

/// A test suite with a printer like the program's on the private scheduler's default queue, used
/// only to measure what the program lays out: it never begins a job.
class MeasuringPrinterTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    ASSERT_FALSE(info.isNull()) << "run under scripts/cups-private";
    measure_ = new QPrinter(info, QPrinter::HighResolution);
    measure_->setPageSize(info.defaultPageSize());
  }
  static void TearDownTestSuite() {
    delete measure_;
    measure_ = nullptr;
  }

  static inline QPrinter* measure_ = nullptr;
};
