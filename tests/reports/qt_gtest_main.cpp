#include <gtest/gtest.h>

#include <QGuiApplication>

#include "numtext/fp_mode.h"

// The reports need a Qt application for fonts, and the print job its event loop;
// without a display they run on the offscreen platform.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  SetFloatingPointMode();
  return RUN_ALL_TESTS();
}
