#include "app/startup/background_work.h"

#include "base/jobs/job_pool.h"
#include "base/process/child_process.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "support/captured_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// The status the ending ended the process with; nothing when it went on.
std::optional<int> endOn(JobPool& pool, int status) {
  std::optional<int> exitStatus;
  BackgroundWork::end(pool, status, [&exitStatus](int given) { exitStatus = given; });
  return exitStatus;
}

TEST(BackgroundWorkTest, WithNothingRunningThePoolIsJoinedAndTheProcessGoesOn) {
  JobPool pool;
  std::atomic<bool> ran{false};
  pool.submit([&ran] { ran = true; });
  while (pool.unfinishedJobs() > 0) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_FALSE(endOn(pool, 0).has_value());
  EXPECT_TRUE(pool.isStopping());
}

// The job outran the quit's wait: the process ends with the quit's status, the job's child is
// ended and named, the settings are written out, and nothing is destroyed under the job.
TEST(BackgroundWorkTest, AJobThatOutranTheWaitEndsTheProcessWithTheStatusAndItsChild) {
  JobPool pool;
  std::promise<void> started;
  std::atomic<bool> childEnded{false};
  pool.submit([&started, &childEnded] {
    ChildProcess child(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"), QStringLiteral("echo started; exec sleep 30")});
    bool told = false;
    child.setChunkHandler([&started, &told](const QString&, ShellStream) {
      if (!std::exchange(told, true)) {
        started.set_value();
      }
    });
    child.run();
    childEnded = true;
  });
  started.get_future().wait();

  const auto defaults = std::make_shared<InMemoryUserDefaults>();
  const ActiveUserDefaults::Override defaultsGuard(defaults);
  CapturedLog log;
  EXPECT_EQ(endOn(pool, 0), std::optional<int>(0));
  EXPECT_EQ(defaults->synchronizeCount(), 1) << "the settings were not written out";
  EXPECT_FALSE(pool.isStopping()) << "the pool was joined under the running job";
  EXPECT_THAT(log.text(), HasSubstr("[W] Ending echo started; exec sleep 30 (process "));
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!childEnded && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(childEnded) << "the job's child still runs";
}

}  // namespace
