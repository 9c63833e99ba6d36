/*
 * Runs its watches on one QFileSystemWatcher and keeps them working when a file is replaced under
 * its name. watchFile and watchFolder register a handler with the Engine and return an EngineWatch
 * that knows it by an id; destroying that object removes the handler. The Engine counts the users
 * of each file and folder, since several handlers can share one system watch. System events arrive
 * in fileChanged or folderChanged, which move a file's watch to the new file object where needed
 * and call the matching handlers through notify.
 */
#include "php/watch/qt_file_watch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>

#include <sys/stat.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Which file object a path names right now: an atomic save puts a new one under the old name.
struct FileIdentity {
  // An inode number is unique only within one device, so both are compared.
  dev_t device = 0;
  ino_t inode = 0;

  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const QString& path) {
  struct stat status {};
  // stat follows symbolic links, so a link has the identity of its target and gets another one
  // when it is pointed elsewhere.
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
    return std::nullopt;
  }
  return FileIdentity{status.st_dev, status.st_ino};
}

QString folderOf(const QString& file) {
  return QFileInfo(file).absolutePath();
}

}  // namespace

class QtFileWatch::Engine {
public:
  Engine() {
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &watcher,
                     [this](const QString& path) { fileChanged(path); });
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &watcher,
                     [this](const QString& path) { folderChanged(path); });
  }

  // 0 when the path cannot be watched.
  quint64 addFile(const QString& path, Handler changed) {
    // The existence test comes first, so a missing file does not take a use of its folder.
    if (!identityOf(path) || !useFolder(folderOf(path))) {
      return 0;
    }
    WatchedFile& file = files[path];
    if (file.uses++ == 0) {
      arm(path, file);
    }
    return subscribe(Kind::file, path, std::move(changed));
  }

  quint64 addFolder(const QString& path, Handler changed) {
    if (!QFileInfo(path).isDir() || !useFolder(path)) {
      return 0;
    }
    return subscribe(Kind::folder, path, std::move(changed));
  }

  void remove(quint64 id) {
    const auto found = subscriptions.find(id);
    if (found == subscriptions.end()) {
      return;
    }
    const Subscription subscription = std::move(found->second);
    subscriptions.erase(found);
    if (subscription.kind == Kind::file) {
      const auto file = files.find(subscription.path);
      if (--file->uses == 0) {
        watcher.removePath(subscription.path);
        files.erase(file);
      }
      releaseFolder(folderOf(subscription.path));
    } else {
      releaseFolder(subscription.path);
    }
  }

private:
  enum class Kind { file, folder };

  struct Subscription {
    Kind kind;
    QString path;
    Handler changed;
  };

  struct WatchedFile {
    int uses = 0;
    // The file object the system watch is on; nothing while no file stands under the name.
    std::optional<FileIdentity> identity;
  };

  quint64 subscribe(Kind kind, const QString& path, Handler changed) {
    const quint64 id = nextId++;
    subscriptions.emplace(id, Subscription{kind, path, std::move(changed)});
    return id;
  }

  // One system watch serves the folder's own handlers and the watched files in it: "conf.d" with
  // one folder watch and two ini files counts 3, and the system watch goes with the third release.
  bool useFolder(const QString& path) {
    int& uses = folderUses[path];
    // addPath also returns false for a folder it already watches, so only one absent from
    // directories() has failed; the zero entry made by the lookup above is then taken out again.
    if (uses == 0 && !watcher.addPath(path) && !watcher.directories().contains(path)) {
      folderUses.remove(path);
      return false;
    }
    ++uses;
    return true;
  }

  void releaseFolder(const QString& path) {
    const auto found = folderUses.find(path);
    if (found != folderUses.end() && --found.value() == 0) {
      watcher.removePath(path);
      folderUses.erase(found);
    }
  }

  // Puts the system watch on the file object that stands under the name now.
  void arm(const QString& path, WatchedFile& file) {
    // Qt does not add a name it already has, so the old entry must go first or the watch would
    // stay on the replaced file.
    if (watcher.files().contains(path)) {
      watcher.removePath(path);
    }
    file.identity = identityOf(path);
    // Without a watch the identity is cleared, so the next change of the folder sees a difference
    // and tries again.
    if (file.identity && !watcher.addPath(path)) {
      file.identity.reset();
    }
  }

  void fileChanged(const QString& path) {
    const auto file = files.find(path);
    if (file == files.end()) {
      return;
    }
    // The system drops its watch when the file object goes (replaced or deleted).
    if (!watcher.files().contains(path) || identityOf(path) != file->identity) {
      // Storing the new identity here also keeps the folder event of the same save from reporting
      // the file again.
      arm(path, *file);
    }
    notify(Kind::file, path);
  }

  void folderChanged(const QString& folder) {
    notify(Kind::folder, folder);
    // Collected first and handled afterwards, since a handler may add or remove watches and so
    // change `files` during the loop.
    std::vector<QString> replaced;
    for (auto file = files.begin(); file != files.end(); ++file) {
      const auto identity = identityOf(file.key());
      if (identity && identity != file->identity && folderOf(file.key()) == folder) {
        replaced.push_back(file.key());
      }
    }
    for (const QString& path : replaced) {
      // A handler called before may have ended this watch.
      if (const auto file = files.find(path); file != files.end()) {
        arm(path, *file);
        notify(Kind::file, path);
      }
    }
  }

  // A handler may end any watch, its own too: each is looked up again before its call and
  // called through a copy.
  void notify(Kind kind, const QString& path) {
    std::vector<quint64> ids;
    for (const auto& [id, subscription] : subscriptions) {
      if (subscription.kind == kind && subscription.path == path) {
        ids.push_back(id);
      }
    }
    for (const quint64 id : ids) {
      if (const auto found = subscriptions.find(id); found != subscriptions.end()) {
        const Handler changed = found->second.changed;
        changed();
      }
    }
  }

  QFileSystemWatcher watcher;
  std::map<quint64, Subscription> subscriptions;
  // Starts at 1 because 0 reports a failed add.
  quint64 nextId = 1;
  QHash<QString, WatchedFile> files;
  QHash<QString, int> folderUses;
};

// Holds the engine weakly, so a watch may outlive the QtFileWatch that made it; its destructor
// then does nothing.
class QtFileWatch::EngineWatch : public FileWatchProtocol::Watch {
public:
  EngineWatch(std::weak_ptr<Engine> engine, quint64 id) : engine(std::move(engine)), id(id) {}
  ~EngineWatch() override {
    if (const auto running = engine.lock()) {
      running->remove(id);
    }
  }
  EngineWatch(const EngineWatch&) = delete;
  EngineWatch& operator=(const EngineWatch&) = delete;

private:
  std::weak_ptr<Engine> engine;
  quint64 id;
};

QtFileWatch::QtFileWatch() : engine(std::make_shared<Engine>()) {
}

QtFileWatch::~QtFileWatch() = default;

std::unique_ptr<FileWatchProtocol::Watch> QtFileWatch::watchFile(const QString& path,
                                                                 Handler changed) {
  // cleanPath turns different spellings of a path, such as one with a doubled slash, into the same
  // key, so they share one count.
  const quint64 id = engine->addFile(QDir::cleanPath(path), std::move(changed));
  return id == 0 ? nullptr : std::make_unique<EngineWatch>(engine, id);
}

std::unique_ptr<FileWatchProtocol::Watch> QtFileWatch::watchFolder(const QString& path,
                                                                   Handler changed) {
  const quint64 id = engine->addFolder(QDir::cleanPath(path), std::move(changed));
  return id == 0 ? nullptr : std::make_unique<EngineWatch>(engine, id);
}
