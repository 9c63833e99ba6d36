#pragma once

#include "php/watch/file_watch_protocol.h"

#include <QString>

#include <memory>

// One watched path of the ini-file watchers: a file whose changes count, or a folder whose
// entries count.
class FSWatcher {
public:
  FSWatcher(QString path, bool isFolder);

  const QString& url() const { return path; }
  bool isFolder() const { return folder; }
  bool isMonitoring() const { return watch != nullptr; }

  // Starts the watch unless it already runs. A path that cannot be watched (it vanished since it
  // was found) is logged and reports nothing.
  void startMonitoring(FileWatchProtocol& files, FileWatchProtocol::Handler changed);
  // Ends the watch: `changed` is not called again.
  void stopMonitoring() { watch.reset(); }

private:
  QString path;
  bool folder;
  std::unique_ptr<FileWatchProtocol::Watch> watch;
};
