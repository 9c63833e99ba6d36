#pragma once

#include "fake_homebrew.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/wait.h>

// The fixture of every end-to-end test: skips where the sandbox is not available, lays the fake
// prefix out anew before each test, and checks afterwards that nothing the test ran still runs.
class EndToEndTest : public testing::Test {
protected:
  void SetUp() override {
    if (const auto reason = FakeHomebrew::unavailableReason()) {
      GTEST_SKIP() << "End-to-end tests cannot run here: " << reason->toStdString();
    }
    FakeHomebrew::reset();
  }

  void TearDown() override {
    if (!IsSkipped()) {
      EXPECT_TRUE(nothingLeftRunning()) << "a process started by the test still runs";
    }
  }

  // The sandbox makes this process the reaper of orphans, so a daemon left behind by a fake tool
  // shows up here as a child. Those that already ended are reaped: they are no leak.
  static bool nothingLeftRunning() {
    int status = 0;
    pid_t pid = 0;
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
    }
    return pid < 0 && errno == ECHILD;
  }
};
