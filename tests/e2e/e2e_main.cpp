#include "fake_homebrew.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

// The mount namespace can only be entered while the process has a single thread, so the sandbox
// is set up before the application object (and any thread pool) exists. Listing the tests for
// CTest needs no sandbox.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) {
    FakeHomebrew::enterSandbox();
  }
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
