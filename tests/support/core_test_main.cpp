#include <gtest/gtest.h>
#include <QCoreApplication>

// Engine tests run under a core application so that queued calls onto the main thread and
// timers behave as they do in the program.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
