#pragma once

#include <QString>

#include <functional>
#include <memory>

// Tells its caller when a file or a folder changes on the disk. The ini-file watchers use it; the
// application uses QtFileWatch, tests drive a fake. Every operation, and every call of a handler,
// happens on the main thread.
class FileWatchProtocol {
public:
  using Handler = std::function<void()>;

  // One watch. Destroying it ends the watch: no call of its handler follows.
  class Watch {
  public:
    virtual ~Watch() = default;
  };

  virtual ~FileWatchProtocol() = default;

  // Reports writes to the file. A file put in its place under the same name (an atomic save, sed
  // -i, most editors) counts as a change and is watched from then on. Null when the path cannot
  // be watched.
  virtual std::unique_ptr<Watch> watchFile(const QString& path, Handler changed) = 0;
  // Reports entries added to, removed from or renamed in the folder, and the folder's own
  // removal; not writes to the files in it. Null when the path cannot be watched.
  virtual std::unique_ptr<Watch> watchFolder(const QString& path, Handler changed) = 0;
};
