/*
 * Tests PhpConfigWatcher on its own, over real temporary folders and the fake file watch. The
 * first suite builds a watcher for several folder layouts and compares the paths it chose with the
 * live watches; the other tests cover its log lines and how events reach its two handlers until
 * teardown.
 */
#include "php/watch/php_config_watcher.h"

#include "base/log.h"
#include "fake_file_watch.h"
#include "php/version_folder.h"
#include "support/qt_printers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using testing::HasSubstr;

namespace {

// Both lists hold paths relative to the version folder; `watched` is also in the order the watches
// must be made.
struct WatchSetCase {
  const char* name;
  QStringList files;
  // "conf.d" stands for the folder itself.
  QStringList watched;
};

// The case's name, so that a failure names the case and not its bytes.
void PrintTo(const WatchSetCase& c, std::ostream* out) {
  *out << c.name;
}

class PhpConfigWatcherSetTest : public testing::TestWithParam<WatchSetCase> {};

TEST_P(PhpConfigWatcherSetTest, WatchesPhpIniConfDAndEveryIniPathUnderIt) {
  const VersionFolder folder(GetParam().files);
  const auto files = std::make_shared<FakeFileWatch>();

  const PhpConfigWatcher watcher(folder.path(), files, {});

  EXPECT_EQ(watcher.url(), folder.path());
  EXPECT_EQ(watcher.watchedPaths(), folder.paths(GetParam().watched));
  // The watcher's own list and the fake's live watches are held to the same paths, so the list
  // cannot name a path that has no watch.
  EXPECT_EQ(files->watchedPaths(), folder.paths(GetParam().watched));
}

// TwoExtensions creates xdebug before opcache but expects opcache first, so the order does not
// follow creation. In BackupsAndSubfolders, `ext-xdebug.ini.bak` counts because it contains
// ".ini", while `README`, `notes.txt` and the folder `old` itself do not; `php-fpm.conf` lies
// outside conf.d.
INSTANTIATE_TEST_SUITE_P(
    Folders, PhpConfigWatcherSetTest,
    testing::Values(
        WatchSetCase{"TwoExtensions",
                     {"php.ini", "conf.d/ext-xdebug.ini", "conf.d/ext-opcache.ini"},
                     {"php.ini", "conf.d", "conf.d/ext-opcache.ini", "conf.d/ext-xdebug.ini"}},
        // The test is whether the relative path holds ".ini", at any depth.
        WatchSetCase{"BackupsAndSubfolders",
                     {"php.ini", "conf.d/ext-xdebug.ini.bak", "conf.d/old/x.ini", "conf.d/README",
                      "conf.d/notes.txt", "php-fpm.conf"},
                     {"php.ini", "conf.d", "conf.d/ext-xdebug.ini.bak", "conf.d/old/x.ini"}},
        WatchSetCase{"NoPhpIni", {"conf.d/ext-opcache.ini"}, {"conf.d", "conf.d/ext-opcache.ini"}},
        WatchSetCase{"NoConfD", {"php.ini"}, {"php.ini"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhpConfigWatcherTest, LogsAMissingPathAndTheWatchedSet) {
  const VersionFolder folder({"conf.d/ext-opcache.ini"});
  const Log::Verbosity before = Log::shared().verbosity();
  Log::shared().setVerbosity(Log::Verbosity::performance);
  // The watcher below lives in a block of its own, so its destructor logs the deinit line before
  // the capture ends.
  testing::internal::CaptureStdout();
  { const PhpConfigWatcher watcher(folder.path(), std::make_shared<FakeFileWatch>(), {}); }
  const std::string output = testing::internal::GetCapturedStdout();
  Log::shared().setVerbosity(before);

  // A single arg() call fills each %1 with the folder's path. The missing php.ini gives the
  // warning and is absent from the list.
  const QString expected =
      QStringLiteral(
          "[W] No watcher was created for %1/php.ini because the requested file does "
          "not exist.\n"
          "[P] A watcher exists for the following config paths:\n"
          "[P] [\"%1/conf.d\", \"%1/conf.d/ext-opcache.ini\"]\n"
          "[P] deinit: Corvane.PhpConfigWatcher.deinit\n")
          .arg(folder.path());
  EXPECT_EQ(QString::fromStdString(output), expected);
}

TEST(PhpConfigWatcherTest, RoutesFileAndFolderEventsUntilTornDown) {
  const VersionFolder folder({"php.ini", "conf.d/ext-opcache.ini"});
  const auto files = std::make_shared<FakeFileWatch>();
  QStringList changedFiles;
  int folderChanges = 0;
  // The first handler gets the path of a changed file, the second gets no argument and stands for
  // conf.d itself.
  PhpConfigWatcher watcher(folder.path(), files,
                           {[&changedFiles](const QString& path) { changedFiles << path; },
                            [&folderChanges] { ++folderChanges; }});

  files->change(folder.path("php.ini"));
  files->change(folder.path("conf.d/ext-opcache.ini"));
  files->change(folder.path("conf.d"));
  EXPECT_EQ(changedFiles, folder.paths({"php.ini", "conf.d/ext-opcache.ini"}));
  EXPECT_EQ(folderChanges, 1);

  watcher.tearDown();
  EXPECT_TRUE(files->watchedPaths().isEmpty());
  files->change(folder.path("php.ini"));
  files->change(folder.path("conf.d"));
  // Still the two files from before the teardown, although the watcher object itself is alive.
  EXPECT_EQ(changedFiles.size(), 2);
  EXPECT_EQ(folderChanges, 1);
}

}  // namespace
