#include "php/php_busy_claim.h"
#include "php/php_env.h"
#include "php/php_test_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

class PhpBusyClaimTest : public testing::Test {
protected:
  PhpTestEnvironment env;
  PhpEnv php;
};

TEST_F(PhpBusyClaimTest, OnlyTheHolderReleasesTheFlag) {
  {
    PhpBusyClaim first(php);
    ASSERT_TRUE(first);
    {
      const PhpBusyClaim second(php);
      EXPECT_FALSE(second);
    }
    EXPECT_TRUE(php.isBusy.load());  // the refused claim let nothing go

    const PhpBusyClaim moved(std::move(first));
    EXPECT_TRUE(moved);
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): moved-from is empty by design
    EXPECT_TRUE(php.isBusy.load());
  }
  EXPECT_FALSE(php.isBusy.load());
}

TEST_F(PhpBusyClaimTest, OfManyAtOnceExactlyOneWins) {
  constexpr int contenders = 8;
  std::atomic<int> ready{0};
  std::atomic<int> tried{0};
  std::atomic<int> winners{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < contenders; ++i) {
    threads.emplace_back([&] {
      ++ready;
      while (ready.load() < contenders) {
        std::this_thread::yield();
      }
      const PhpBusyClaim claim(php);
      ++tried;
      if (claim) {
        ++winners;
        // Held until every contender has tried, so a late one cannot win after a release.
        while (tried.load() < contenders) {
          std::this_thread::yield();
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(winners.load(), 1);
  EXPECT_FALSE(php.isBusy.load());
}

TEST_F(PhpBusyClaimTest, BusyWhileAnyHolderLastsAndOnlyRelinkingIsExclusive) {
  std::optional<PhpBusyClaim> reload(std::in_place, php, PhpBusyClaim::Kind::holdsBusy);
  {
    const PhpBusyClaim aSwitch(php);
    ASSERT_TRUE(aSwitch);  // a re-read of the installation does not hold up a switch
    const PhpBusyClaim secondReload(php, PhpBusyClaim::Kind::holdsBusy);
    EXPECT_TRUE(secondReload);
    const PhpBusyClaim secondSwitch(php);
    EXPECT_FALSE(secondSwitch);
    EXPECT_EQ(php.isBusy.holderCount(), 3);
    EXPECT_TRUE(php.isBusy.relinkingVersions());
  }
  // The switch ended first: the reload still holds the environment busy.
  EXPECT_TRUE(php.isBusy.load());
  EXPECT_FALSE(php.isBusy.relinkingVersions());
  EXPECT_TRUE(PhpBusyClaim(php));  // and versions may be relinked again
  reload.reset();
  EXPECT_FALSE(php.isBusy.load());
  EXPECT_EQ(php.isBusy.holderCount(), 0);
}

}  // namespace
