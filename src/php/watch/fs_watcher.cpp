/*
 * Binds one path to at most one running watch, of the file or folder kind chosen at construction.
 */
#include "php/watch/fs_watcher.h"

#include "base/log.h"

#include <utility>

FSWatcher::FSWatcher(QString path, bool isFolder) : path(std::move(path)), folder(isFolder) {
}

void FSWatcher::startMonitoring(FileWatchProtocol& files, FileWatchProtocol::Handler changed) {
  // A second start would replace the running watch and its handler.
  if (watch) {
    return;
  }
  watch = folder ? files.watchFolder(path, std::move(changed))
                 : files.watchFile(path, std::move(changed));
  if (!watch) {
    Log::warning(QStringLiteral("No watcher was created for ") + path +
                 QStringLiteral(" because it could not be watched."));
  }
}
