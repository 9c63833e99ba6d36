#pragma once

#include "fake_homebrew.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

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
    // The next test's reset empties the home folder, which must not be the working folder then.
    EXPECT_TRUE(FakeHomebrew::returnToStartFolder());
    if (!IsSkipped()) {
      EXPECT_EQ(FakeHomebrew::endLeftoverProcesses(), 0)
          << "processes started by the test still ran";
    }
  }
};
