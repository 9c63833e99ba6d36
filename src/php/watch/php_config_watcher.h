#pragma once

#include "php/watch/file_watch_protocol.h"
#include "php/watch/fs_watcher.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The watchers of one version's ini folder (etc/php/X.Y under the Homebrew prefix): its
// "php.ini", its "conf.d" folder and every file under "conf.d" whose path there holds ".ini".
// Everything is watched from construction until the teardown. Main thread only, as are the calls
// of its handlers.
class PhpConfigWatcher {
public:
  struct Handlers {
    // A watched file changed; given its path.
    std::function<void(const QString& path)> didChange;
    // The entries of "conf.d" changed, so the set of watched files may be out of date.
    std::function<void()> folderDidChange;
  };

  PhpConfigWatcher(QString folder, std::shared_ptr<FileWatchProtocol> files, Handlers handlers);
  ~PhpConfigWatcher();
  PhpConfigWatcher(const PhpConfigWatcher&) = delete;
  PhpConfigWatcher& operator=(const PhpConfigWatcher&) = delete;

  // The version folder.
  const QString& url() const { return folder; }
  // Every watched path, in the order the watchers were added.
  QStringList watchedPaths() const;

  // When the last refresh that a change of this watcher's files started was started.
  std::optional<std::chrono::steady_clock::time_point> lastUpdate() const { return lastRefresh; }
  void setLastUpdate(std::chrono::steady_clock::time_point time) { lastRefresh = time; }

  // Watches one more path; a missing path is logged and skipped.
  void addWatcher(const QString& path, bool isFolder);
  // Ends every watch: no handler is called after this.
  void tearDown();

private:
  QStringList iniFilesInConfD() const;

  QString folder;
  std::shared_ptr<FileWatchProtocol> files;
  Handlers handlers;
  std::optional<std::chrono::steady_clock::time_point> lastRefresh;
  std::vector<std::unique_ptr<FSWatcher>> watchers;
};
