/*
 * Runs QtFileWatch against real files and the real event loop. The helpers save a file in the
 * different ways that editors, sed and the engine do, some keeping the file and some putting a new
 * one in its place. Each test counts handler calls and pumps events until the count moves, or for
 * a fixed time when no call is expected.
 */
#include "php/watch/qt_file_watch.h"

#include "base/files/real_file_system.h"
#include "base/process/sed_in_place.h"
#include "php/version_folder.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

void appendInPlace(const QString& path) {
  QFile file(path);
  // Appending changes the content only; the path still leads to the same file, unlike after the
  // saves that replace it.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
  file.write("memory_limit = 256M\n");
}

// As most editors save: a new file beside the old one, renamed over it.
void renameOver(const QString& path) {
  // Kept in the same folder, because a rename cannot cross file systems.
  const QString temporary = path + QStringLiteral(".saving");
  QFile file(temporary);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("memory_limit = 512M\n");
  // Closing writes out the buffered text before the file takes its final name.
  file.close();
  // std::rename replaces an existing target in one step, whereas QFile::rename refuses to
  // overwrite one.
  ASSERT_EQ(
      std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()),
      0);
}

// The engine's own replace of a whole ini file.
void replaceAtomically(const QString& path) {
  RealFileSystem().writeString(path, QStringLiteral("memory_limit = 1G\n"));
}

void sedInPlaceThroughBash(const QString& path) {
  QProcess bash;
  // The helper returns a whole command line, so a shell has to parse it.
  bash.start(QStringLiteral("/bin/bash"),
             {QStringLiteral("-c"), sedInPlaceCommandLine(path, QStringLiteral("memory_limit"),
                                                          QStringLiteral("post_max_size"))});
  ASSERT_TRUE(bash.waitForFinished(30000));
  ASSERT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
}

// As editors that do not save atomically do: the old file goes before the new one is written.
void removeAndWriteAnew(const QString& path) {
  // From here until the open below nothing exists at the path, and the watch has to survive that
  // gap.
  ASSERT_TRUE(QFile::remove(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("memory_limit = 2G\n");
}

// Waits (generously) until the counter has moved past `seen`.
bool reported(const int& counter, int seen) {
  // The counter is taken by reference so that calls made while events are pumped are seen. The 20
  // s are only a limit; the wait ends with the first new call.
  return pumpEventsUntil([&counter, seen] { return counter > seen; }, 20s);
}

TEST(QtFileWatchTest, AFileStaysWatchedThroughEveryKindOfSave) {
  const VersionFolder folder({"php.ini"});
  const QString phpIni = folder.path("php.ini");
  QtFileWatch files;
  int changes = 0;
  const auto watch = files.watchFile(phpIni, [&changes] { ++changes; });
  ASSERT_NE(watch, nullptr);

  // The order matters: an in-place save follows the replacing ones to show that the watch moved on
  // to the new file. A watch still tied to the old file would report "renamed over" and then miss
  // "in place after a rename".
  const struct {
    const char* name;
    std::function<void(const QString&)> edit;
  } saves[] = {
      {"in place", appendInPlace},
      {"renamed over", renameOver},
      {"in place after a rename", appendInPlace},
      {"the engine's atomic replace", replaceAtomically},
      {"sed -i", sedInPlaceThroughBash},
      {"in place after sed -i", appendInPlace},
      {"removed and written anew", removeAndWriteAnew},
      {"in place after the new file", appendInPlace},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.name);
    // Compared with the count before the save rather than an exact number, since one save can
    // raise several events.
    const int before = changes;
    save.edit(phpIni);
    EXPECT_TRUE(reported(changes, before));
    // Lets the rest of this save's events pass, so the next save is seen on its own.
    pumpEventsUntil([] { return false; }, 100ms);
  }
}

TEST(QtFileWatchTest, AFolderReportsEntriesAddedAndRemoved) {
  const VersionFolder folder({"conf.d/ext-opcache.ini"});
  QtFileWatch files;
  int changes = 0;
  const auto watch = files.watchFolder(folder.path("conf.d"), [&changes] { ++changes; });
  ASSERT_NE(watch, nullptr);

  const QString added = folder.write("conf.d/ext-xdebug.ini", "zend_extension=xdebug.so\n");
  EXPECT_TRUE(reported(changes, 0));
  // Lets late events of the addition pass, so they are not taken for the removal.
  pumpEventsUntil([] { return false; }, 100ms);
  const int beforeRemoval = changes;
  ASSERT_TRUE(QFile::remove(added));
  EXPECT_TRUE(reported(changes, beforeRemoval));
}

TEST(QtFileWatchTest, NoCallAfterTheWatchEnds) {
  const VersionFolder folder({"php.ini", "conf.d/ext-opcache.ini"});
  QtFileWatch files;
  int fileChanges = 0;
  int folderChanges = 0;
  auto fileWatch = files.watchFile(folder.path("php.ini"), [&fileChanges] { ++fileChanges; });
  auto folderWatch =
      files.watchFolder(folder.path("conf.d"), [&folderChanges] { ++folderChanges; });
  fileWatch.reset();
  folderWatch.reset();

  appendInPlace(folder.path("php.ini"));
  renameOver(folder.path("php.ini"));
  folder.write("conf.d/ext-xdebug.ini", "zend_extension=xdebug.so\n");
  // That no call comes can only be shown by waiting, so events are pumped for the full 500 ms.
  pumpEventsUntil([] { return false; }, 500ms);
  EXPECT_EQ(fileChanges, 0);
  EXPECT_EQ(folderChanges, 0);
}

// The folder of a file is watched for the file's sake too: ending a watch on that folder must
// leave the file's replacement noticed.
TEST(QtFileWatchTest, EndingOneWatchLeavesTheOthersOnTheSamePaths) {
  const VersionFolder folder({"php.ini"});
  const QString phpIni = folder.path("php.ini");
  QtFileWatch files;
  int first = 0;
  int second = 0;
  const auto kept = files.watchFile(phpIni, [&first] { ++first; });
  auto ended = files.watchFile(phpIni, [&second] { ++second; });
  // This is the folder that holds php.ini, so its watch shares a path with what the file watches
  // rely on.
  auto folderWatch = files.watchFolder(folder.path(), [] {});
  ended.reset();
  folderWatch.reset();

  // The replacement tests that the folder is still observed, and the later append that the kept
  // watch follows the new file.
  renameOver(phpIni);
  EXPECT_TRUE(reported(first, 0));
  pumpEventsUntil([] { return false; }, 100ms);
  const int beforeInPlace = first;
  appendInPlace(phpIni);
  EXPECT_TRUE(reported(first, beforeInPlace));
  EXPECT_EQ(second, 0);
}

TEST(QtFileWatchTest, AMissingPathCannotBeWatched) {
  const VersionFolder folder;
  QtFileWatch files;
  // The version folder is empty, so neither path exists, and the caller gets null instead of a
  // watch.
  EXPECT_EQ(files.watchFile(folder.path("php.ini"), [] {}), nullptr);
  EXPECT_EQ(files.watchFolder(folder.path("conf.d"), [] {}), nullptr);
}

}  // namespace
