#pragma once

#include "php/watch/file_watch_protocol.h"
#include "php/watch/php_config_watcher.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Holds the one ini-file watcher of the active PHP version and turns its events into background
// refreshes of the status menu, at most one per 0.75 seconds: a change that comes 0.75 seconds
// or less after the last refresh was started is dropped, with no refresh later either. A change
// of the "conf.d" folder's entries rebuilds the watcher instead. The application keeps one.
//
// Made, used and destroyed on the main thread, except updatePhpConfigWatcher.
class PhpConfigWatcherOwner {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The folder of the active version's ini files; nothing (after logging why) when there is no
  // active version.
  using VersionFolder = std::function<std::optional<QString>()>;

  // What the owner works with; an empty member is filled with the standard one.
  struct Dependencies {
    std::shared_ptr<FileWatchProtocol> files;  // QtFileWatch
    Clock clock;                               // the steady clock
    VersionFolder versionFolder;               // activeVersionFolder
  };

  static constexpr std::chrono::milliseconds minimumRefreshInterval{750};

  explicit PhpConfigWatcherOwner(Dependencies dependencies = {});
  // Tears the watcher down.
  ~PhpConfigWatcherOwner();
  PhpConfigWatcherOwner(const PhpConfigWatcherOwner&) = delete;
  PhpConfigWatcherOwner& operator=(const PhpConfigWatcherOwner&) = delete;

  // Places the watcher for the active version, or replaces it when it watches another folder or
  // `forceReload` is set. Reads the active version on the calling thread (any thread) and
  // changes the watcher in a job on the main thread, not waited for. Does nothing but warn while
  // the in-memory file system is in place.
  void updatePhpConfigWatcher(bool forceReload);

  // The watcher in use; null before the first placement and after a teardown.
  const PhpConfigWatcher* watcher() const;

  // Ends every watch and lets the watcher go.
  void tearDown();

  // Paths::etcPath() + "/php/" + the major.minor of PhpEnv::shared().currentInstall().
  static std::optional<QString> activeVersionFolder();

private:
  class State;

  std::shared_ptr<State> state;
};
