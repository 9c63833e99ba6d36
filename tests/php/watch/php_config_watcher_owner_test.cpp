/*
 * Checks when a placement creates, keeps or replaces the php config watcher, and which file
 * changes lead to a menu refresh. The fixture hands the owner a clock, a version folder and a fake
 * file watch that the tests set by hand, and puts a recording menu in place of the active one. A
 * test posts a placement, drains the main thread so that it takes effect, fires changes at chosen
 * times and counts the recorded refreshes. The version folders are real ones on disk, while change
 * events come only from the fake.
 */
#include "php/watch/php_config_watcher_owner.h"

#include "base/doubles/testable_file_system.h"
#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "fake_file_watch.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "php/version_folder.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "support/recording_main_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

// Runs everything that was posted to the main thread so far.
void drainMainThread() {
  bool reached = false;
  // The marker is posted last, so once it has run the jobs queued before it have run too; this
  // relies on jobs running in the order they were posted.
  Jobs::onMainThread([&reached] { reached = true; });
  ASSERT_TRUE(pumpEventsUntil([&reached] { return reached; }));
}

class PhpConfigWatcherOwnerTest : public testing::Test {
protected:
  PhpConfigWatcherOwnerTest() {
    PhpConfigWatcherOwner::Dependencies dependencies;
    dependencies.files = files;
    // Read anew at each call, so a test moves time by assigning `now`.
    dependencies.clock = [this] { return now; };
    // An empty optional stands for no active version; tests swap the folder between placements.
    dependencies.versionFolder = [this] { return activeFolder; };
    owner = std::make_unique<PhpConfigWatcherOwner>(std::move(dependencies));
  }

  // Placing only posts a job, so the drain is what makes the new watcher visible to the caller.
  void place(bool forceReload = false) {
    owner->updatePhpConfigWatcher(forceReload);
    drainMainThread();
  }

  // Changes php.ini `seconds` after the clock's start.
  void changePhpIniAt(double seconds) {
    // The cast truncates to the clock's tick. 0.75 has an exact binary form, so it gives exactly
    // 750 ms and the boundary case really sits on the bound.
    now = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(seconds));
    // The clock has to be set before this, since the handlers run inside the call and may read it.
    files->change(current.path("php.ini"));
  }

  int refreshes() {
    // A refresh still waiting as a job has to run before the calls are counted.
    drainMainThread();
    return static_cast<int>(menu->calls().count(QStringLiteral("reloadCorvaneMenuInBackground")));
  }

  VersionFolder current{{"php.ini", "conf.d/ext-opcache.ini"}};
  VersionFolder other{{"php.ini"}};
  // Copies the path of `current`, which must therefore be declared above it.
  std::optional<QString> activeFolder = current.path();
  const std::chrono::steady_clock::time_point start{1000s};
  std::chrono::steady_clock::time_point now = start;
  std::shared_ptr<FakeFileWatch> files = std::make_shared<FakeFileWatch>();
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  ActiveMainMenu::Override menuInPlace{menu};
  // Declared last and so destroyed first, while the clock and folder its callbacks read through
  // `this` still exist.
  std::unique_ptr<PhpConfigWatcherOwner> owner;
};

struct DropCase {
  const char* name;
  std::vector<double> changes;  // seconds after the first
  int refreshes;
};

// The case's name, so that a failure names the case and not its bytes.
void PrintTo(const DropCase& c, std::ostream* out) {
  *out << c.name;
}

// Adds the parameter interface to the existing fixture; TestWithParam would bring in a second
// testing::Test base.
class PhpConfigWatcherDropTest : public PhpConfigWatcherOwnerTest,
                                 public testing::WithParamInterface<DropCase> {};

TEST_P(PhpConfigWatcherDropTest, RefreshesAtMostOncePerThreeQuartersOfASecond) {
  place();
  for (const double seconds : GetParam().changes) {
    changePhpIniAt(seconds);
  }
  // A dropped change is never caught up later.
  now += 10s;
  EXPECT_EQ(refreshes(), GetParam().refreshes);
}

// In the burst case the change at 0 starts a refresh, those at 0.5 and 0.7 fall within 0.75 s of
// it and drop, and the one at 1.0 starts the second, although it comes only 0.3 s after the change
// before it.
INSTANTIATE_TEST_SUITE_P(
    Gaps, PhpConfigWatcherDropTest,
    testing::Values(DropCase{"FirstChange", {0}, 1}, DropCase{"HalfASecondApart", {0, 0.5}, 1},
                    DropCase{"ExactlyTheBoundDrops", {0, 0.75}, 1},
                    DropCase{"JustOverTheBound", {0, 0.8}, 2},
                    // Counted from the last refresh started, not from the last change.
                    DropCase{"BurstLongerThanTheBound", {0, 0.5, 0.7, 1.0}, 2},
                    DropCase{"ThreeSpreadOut", {0, 1, 2}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhpConfigWatcherOwnerTest, PlacesTheWatcherInAMainThreadJob) {
  owner->updatePhpConfigWatcher(false);
  // Nothing exists yet, because the call has only posted its job.
  EXPECT_EQ(owner->watcher(), nullptr);
  drainMainThread();
  ASSERT_NE(owner->watcher(), nullptr);
  EXPECT_EQ(owner->watcher()->url(), current.path());
  EXPECT_EQ(files->watchedPaths(), current.paths({"php.ini", "conf.d", "conf.d/ext-opcache.ini"}));
}

TEST_F(PhpConfigWatcherOwnerTest, KeepsTheWatcherOfTheSameFolderAndReplacesAnother) {
  place();
  changePhpIniAt(0);
  place();
  // The same watcher: its last refresh still counts.
  changePhpIniAt(0.5);
  // A replaced watcher would have let the change at 0.5 through and made this 2.
  EXPECT_EQ(refreshes(), 1);

  activeFolder = other.path();
  place();
  EXPECT_EQ(owner->watcher()->url(), other.path());
  // Only the new folder's path is left, so the old watcher's watches ended with it.
  EXPECT_EQ(files->watchedPaths(), other.paths({"php.ini"}));
  EXPECT_FALSE(owner->watcher()->lastUpdate());
}

TEST_F(PhpConfigWatcherOwnerTest, ForceReloadReplacesTheWatcherAndForgetsTheLastRefresh) {
  place();
  changePhpIniAt(0);
  place(true);
  changePhpIniAt(0.1);
  // The second change comes 0.1 s after the first and would drop if the old watcher's refresh
  // still counted.
  EXPECT_EQ(refreshes(), 2);
  EXPECT_EQ(files->watchedPaths(), current.paths({"php.ini", "conf.d", "conf.d/ext-opcache.ini"}));
}

TEST_F(PhpConfigWatcherOwnerTest, AConfDChangeRebuildsTheWatchersWithoutARefresh) {
  place();
  // The file must be on disk before the folder event, since the rebuild takes its paths from the
  // folder's contents.
  current.write("conf.d/ext-xdebug.ini", "zend_extension=xdebug.so\n");
  const Log::Verbosity before = Log::shared().verbosity();
  Log::shared().setVerbosity(Log::Verbosity::performance);
  testing::internal::CaptureStdout();
  files->change(current.path("conf.d"));
  // Drained while stdout is still captured, so lines logged by posted jobs are in the output too.
  drainMainThread();
  const std::string output = testing::internal::GetCapturedStdout();
  Log::shared().setVerbosity(before);

  EXPECT_THAT(output, HasSubstr("[P] Turning off all individual existing watchers...\n"));
  EXPECT_THAT(output, HasSubstr("[P] Watcher has stopped watching files. Starting new one...\n"));
  EXPECT_EQ(files->watchedPaths(), current.paths({"php.ini", "conf.d", "conf.d/ext-opcache.ini",
                                                  "conf.d/ext-xdebug.ini"}));
  EXPECT_EQ(refreshes(), 0);
}

TEST_F(PhpConfigWatcherOwnerTest, NoRefreshAfterTheTeardown) {
  place();
  owner->tearDown();
  EXPECT_EQ(owner->watcher(), nullptr);
  EXPECT_TRUE(files->watchedPaths().isEmpty());
  changePhpIniAt(0);
  files->change(current.path("conf.d"));
  EXPECT_EQ(refreshes(), 0);
  EXPECT_EQ(owner->watcher(), nullptr);
}

TEST_F(PhpConfigWatcherOwnerTest, APlacementStillPendingWhenTheOwnerGoesDoesNothing) {
  owner->updatePhpConfigWatcher(false);
  // Destroys the owner while its job is still queued; the drain then runs that job with no owner
  // left.
  owner.reset();
  drainMainThread();
  EXPECT_TRUE(files->watchedPaths().isEmpty());
}

TEST_F(PhpConfigWatcherOwnerTest, WithoutAnActiveVersionTheWatcherStays) {
  place();
  activeFolder.reset();
  // Even a forced reload leaves the old watcher alone when there is no folder to replace it with.
  place(true);
  ASSERT_NE(owner->watcher(), nullptr);
  EXPECT_EQ(owner->watcher()->url(), current.path());
}

TEST_F(PhpConfigWatcherOwnerTest, StaysOffUnderTheInMemoryFileSystem) {
  const ActiveFileSystem::Override inMemory(std::make_shared<TestableFileSystem>());
  testing::internal::CaptureStdout();
  place();
  const std::string output = testing::internal::GetCapturedStdout();
  // Compared whole, so the warning has to be the only line logged, and logged once.
  EXPECT_EQ(output, "[W] FS watcher is disabled when using testable filesystem.\n");
  EXPECT_EQ(owner->watcher(), nullptr);
  EXPECT_TRUE(files->watchedPaths().isEmpty());
}

}  // namespace
