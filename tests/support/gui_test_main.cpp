#include "platform/png_images.h"

#include <gtest/gtest.h>
#include <QApplication>

// User-interface tests need a widget application; CTest runs them on the offscreen platform.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  // As the application has it: windows and alerts show it.
  QApplication::setWindowIcon(PngImages::applicationIcon());
  return RUN_ALL_TESTS();
}
