/*
 * Sets up one FSWatcher for each existing ini path of a PHP version folder and passes their events
 * to the two handlers. The constructor adds "php.ini", then "conf.d", then the ini files found
 * below it, each through addWatcher, which checks the path and starts the watch at once. The set
 * of paths does not grow by itself: a new file in "conf.d" only triggers folderDidChange, and
 * stays unwatched until addWatcher is called for it or a new object is built.
 */
#include "php/watch/php_config_watcher.h"

#include "base/files/active_file_system.h"
#include "base/jobs/thread_contract.h"
#include "base/log.h"

#include <QDir>
#include <QDirIterator>

#include <algorithm>
#include <utility>

namespace {

// «["/a/php.ini", "/a/conf.d"]»
QString quotedList(const QStringList& paths) {
  // Without this case an empty list would print as one empty path in quotes.
  if (paths.isEmpty()) {
    return QStringLiteral("[]");
  }
  return QStringLiteral("[\"") + paths.join(QStringLiteral("\", \"")) + QStringLiteral("\"]");
}

}  // namespace

PhpConfigWatcher::PhpConfigWatcher(QString folder, std::shared_ptr<FileWatchProtocol> files,
                                   Handlers handlers)
    : folder(std::move(folder)), files(std::move(files)), handlers(std::move(handlers)) {
  assertOnMainThread("PhpConfigWatcher");
  // The parameters share the members' names and have been moved from, so the body reaches the
  // folder through `this`.
  addWatcher(this->folder + QStringLiteral("/php.ini"), false);
  addWatcher(this->folder + QStringLiteral("/conf.d"), true);
  for (const QString& relative : iniFilesInConfD()) {
    addWatcher(this->folder + QStringLiteral("/conf.d/") + relative, false);
  }
  Log::performance(QStringLiteral("A watcher exists for the following config paths:"));
  Log::performance(quotedList(watchedPaths()));
}

// Only logs: the watches end as `watchers` is destroyed, which happens before `handlers` goes
// because it is declared last.
PhpConfigWatcher::~PhpConfigWatcher() {
  Log::performance(QStringLiteral("deinit: Corvane.PhpConfigWatcher.deinit"));
}

QStringList PhpConfigWatcher::watchedPaths() const {
  QStringList paths;
  for (const auto& watcher : watchers) {
    paths << watcher->url();
  }
  return paths;
}

void PhpConfigWatcher::addWatcher(const QString& path, bool isFolder) {
  if (!ActiveFileSystem::shared()->pathExists(path)) {
    Log::warning(QStringLiteral("No watcher was created for ") + path +
                 QStringLiteral(" because the requested file does not exist."));
    return;
  }
  auto watcher = std::make_unique<FSWatcher>(path, isFolder);
  if (isFolder) {
    watcher->startMonitoring(*files, [this] {
      if (handlers.folderDidChange) {
        handlers.folderDidChange();
      }
    });
  } else {
    watcher->startMonitoring(*files, [this, path] {
      if (handlers.didChange) {
        handlers.didChange(path);
      }
    });
  }
  watchers.push_back(std::move(watcher));
}

void PhpConfigWatcher::tearDown() {
  assertOnMainThread("PhpConfigWatcher::tearDown");
  for (const auto& watcher : watchers) {
    watcher->stopMonitoring();
  }
}

// Every entry at any depth, as a path relative to "conf.d", in name order so that the watchers
// come in the same order on every machine. A folder that cannot be listed gives none.
QStringList PhpConfigWatcher::iniFilesInConfD() const {
  const QDir confD(folder + QStringLiteral("/conf.d"));
  QStringList found;
  QDirIterator entries(confD.path(),
                       QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QString relative = confD.relativeFilePath(entries.next());
    // The test covers the whole relative path, so "20-xdebug.ini.bak" counts, and so does
    // "old.ini.d/notes" because of its folder's name.
    if (relative.contains(QStringLiteral(".ini"))) {
      found << relative;
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}
