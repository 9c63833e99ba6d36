#include "base/jobs/thread_contract.h"

#include "base/jobs/jobs.h"

#include <gtest/gtest.h>

namespace {

// Debug builds only: elsewhere the check costs nothing and does nothing.
#ifndef NDEBUG
TEST(ThreadContractDeathTest, EndsTheProcessWhenABackgroundJobBreaksIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(Jobs::run([] { assertOnMainThread("ThePanel::show"); }).get(),
               "ThePanel::show belongs to the main thread");
}
#endif

}  // namespace
