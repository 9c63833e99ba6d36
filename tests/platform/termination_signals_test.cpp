#include "platform/termination_signals.h"

#include "base/jobs/orderly_quit.h"
#include "support/captured_log.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Each case runs in a process of its own: the handlers, once installed, stay for good.
class TerminationSignalsTest : public testing::Test {
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

[[noreturn]] void endWith(bool passed) {
  std::fflush(nullptr);
  std::_Exit(passed ? 0 : 1);
}

// A burst fills the pipe: the handler neither blocks nor changes errno, and the main thread reads
// it all as one request, with one line in the log.
TEST_F(TerminationSignalsTest, ABurstIsOneRequestAndLeavesErrnoAlone) {
  EXPECT_EXIT(
      {
        CapturedLog log;
        const TerminationSignals signals;
        for (int sent = 0; sent < 5000; ++sent) {
          std::raise(SIGTERM);
        }
        errno = EDOM;
        std::raise(SIGINT);
        const bool errnoKept = errno == EDOM;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const bool oneLine = log.qText().count(QStringLiteral("Corvane was asked to quit")) == 1;
        endWith(errnoKept && oneLine && OrderlyQuit::shared().hasBegun());
      },
      testing::ExitedWithCode(0), "");
}

// A signal that comes while the application is being taken down does not end the process.
TEST_F(TerminationSignalsTest, TheSignalsNeverEndTheProcessOnceTheHandlersAreIn) {
  EXPECT_EXIT(
      {
        TerminationSignals::installHandlers();
        { const TerminationSignals signals; }
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
          std::raise(signal);
        }
        endWith(true);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
