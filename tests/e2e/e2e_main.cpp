#include "fake_homebrew.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#ifdef CORVANE_E2E_WITH_UI
#include <QApplication>
#endif

// The mount namespace can only be entered while the process has a single thread, so the sandbox
// is set up before the application object (and any thread pool) exists. Listing the tests for
// CTest needs no sandbox.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) {
#ifdef CORVANE_EXECUTABLE
    FakeHomebrew::enterSandbox({QStringLiteral(CORVANE_EXECUTABLE)});
#else
    FakeHomebrew::enterSandbox();
#endif
  }
#ifdef CORVANE_E2E_WITH_UI
  // The status menu's tests make widgets; without a display they draw offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
