#include "base/files/guarded_folder.h"

#include "base/files/user_id.h"

#include <QFile>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace {

#ifdef O_PATH
constexpr int lookUpOnly = O_PATH;  // also through a folder we may search but not read
#else
constexpr int lookUpOnly = O_RDONLY;
#endif
constexpr int folderFlags = lookUpOnly | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// As the kernel does, a walk that passes this many links is taken for a loop.
constexpr int linkLimit = 40;

std::deque<QByteArray> componentsOf(const QByteArray& path) {
  std::deque<QByteArray> components;
  for (const QByteArray& each : path.split('/')) {
    if (!each.isEmpty() && each != ".") {
      components.push_back(each);
    }
  }
  return components;
}

// Empty when the link cannot be read.
QByteArray linkTarget(int folder, const QByteArray& name) {
  std::vector<char> buffer(PATH_MAX);
  const ssize_t length = ::readlinkat(folder, name.constData(), buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) {
    return {};
  }
  return QByteArray(buffer.data(), length);
}

// The folders a walk has entered, from "/" on, each held open; closed when the walk ends.
class Trail {
public:
  Trail() = default;
  ~Trail() {
    for (const auto& [fd, name] : folders) {
      ::close(fd);
    }
  }
  Trail(const Trail&) = delete;
  Trail& operator=(const Trail&) = delete;

  int top() const { return folders.back().first; }
  void enter(int fd, const QByteArray& name) { folders.emplace_back(fd, name); }
  // "..": every folder entered is a real folder, never a link, so its parent is the one before.
  void leave() {
    if (folders.size() > 1) {
      ::close(folders.back().first);
      folders.pop_back();
    }
  }
  void backToRoot() {
    while (folders.size() > 1) {
      leave();
    }
  }
  int release() {
    const int fd = folders.back().first;
    folders.pop_back();
    return fd;
  }
  // The path of the folder reached, or of its entry `name`, for messages.
  QString path(const QByteArray& name = {}) const {
    QByteArray joined;
    for (const auto& [fd, each] : folders) {
      joined += each.isEmpty() ? QByteArray() : "/" + each;
    }
    joined += name.isEmpty() ? QByteArray() : "/" + name;
    return joined.isEmpty() ? QStringLiteral("/") : QFile::decodeName(joined);
  }

private:
  std::vector<std::pair<int, QByteArray>> folders;
};

QString errnoText() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

// In a user namespace an owner outside it, root included, shows as the overflow user. "/" is
// root's wherever a namespace was made (the demonstration sandbox of an ordinary user runs in
// one), so there and only there that owner counts as root; any other folder of an owner we
// cannot tell stays refused.
uid_t overflowUser() {
  QFile file(QStringLiteral("/proc/sys/kernel/overflowuid"));
  bool read = false;
  const uint value = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toUInt(&read) : 0;
  return read ? static_cast<uid_t>(value) : static_cast<uid_t>(65534);
}

bool soundRoot(struct stat status) {
  if (status.st_uid == overflowUser() && status.st_uid != UserId::current()) {
    status.st_uid = 0;
  }
  return GuardedFolder::soundOnTheWay(status);
}

QString unsoundReason(const QString& where, const struct stat& status) {
  return status.st_uid != 0 && status.st_uid != UserId::current()
             ? where + QStringLiteral(" belongs to another user")
             : where + QStringLiteral(" is open to writing by others");
}

}  // namespace

bool GuardedFolder::soundOnTheWay(const struct stat& status) {
  const bool ours = status.st_uid == UserId::current() || status.st_uid == 0;
  return ours && S_ISDIR(status.st_mode) &&
         ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (status.st_mode & S_ISVTX) != 0);
}

std::optional<GuardedFolder> GuardedFolder::open(const QString& path, bool makeLast,
                                                 QString& fault) {
  const QByteArray bytes = QFile::encodeName(path);
  if (!bytes.startsWith('/')) {
    fault = path + QStringLiteral(" is no absolute path");
    return std::nullopt;
  }
  Trail trail;
  struct stat status {};
  const int root = ::open("/", folderFlags);
  if (root < 0 || ::fstat(root, &status) != 0) {
    fault = QStringLiteral("Could not open /: ") + errnoText();
    return std::nullopt;
  }
  trail.enter(root, {});
  if (!soundRoot(status)) {
    fault = unsoundReason(trail.path(), status);
    return std::nullopt;
  }
  std::deque<QByteArray> pending = componentsOf(bytes);
  int links = 0;
  while (!pending.empty()) {
    const QByteArray name = pending.front();
    pending.pop_front();
    if (name == "..") {
      trail.leave();
      continue;
    }
    const QString where = trail.path(name);
    struct stat entry {};
    int found = ::fstatat(trail.top(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW);
    if (found != 0 && errno == ENOENT && makeLast && pending.empty() &&
        (::mkdirat(trail.top(), name.constData(), 0700) == 0 || errno == EEXIST)) {
      found = ::fstatat(trail.top(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW);
    }
    if (found != 0) {
      fault = QStringLiteral("Could not reach ") + where + QStringLiteral(": ") + errnoText();
      return std::nullopt;
    }
    if (S_ISLNK(entry.st_mode)) {
      const QByteArray target = linkTarget(trail.top(), name);
      if (++links > linkLimit || target.isEmpty()) {
        fault = QStringLiteral("Could not follow the link ") + where;
        return std::nullopt;
      }
      if (target.startsWith('/')) {
        trail.backToRoot();
      }
      const std::deque<QByteArray> more = componentsOf(target);
      pending.insert(pending.begin(), more.begin(), more.end());
      continue;
    }
    // Opened without following a link and checked as opened: a swap since fstatat() fails here.
    const int next = ::openat(trail.top(), name.constData(), folderFlags);
    if (next < 0 || ::fstat(next, &status) != 0) {
      fault = QStringLiteral("Could not open ") + where + QStringLiteral(": ") + errnoText();
      if (next >= 0) {
        ::close(next);
      }
      return std::nullopt;
    }
    trail.enter(next, name);
    if (!soundOnTheWay(status)) {
      fault = unsoundReason(where, status);
      return std::nullopt;
    }
  }
  // The folder reached last may be one a ".." went back to.
  if (::fstat(trail.top(), &status) != 0) {
    fault = QStringLiteral("Could not open ") + trail.path() + QStringLiteral(": ") + errnoText();
    return std::nullopt;
  }
  return GuardedFolder(trail.release(), status);
}

GuardedFolder::~GuardedFolder() {
  if (fd >= 0) {
    ::close(fd);
  }
}

GuardedFolder::GuardedFolder(GuardedFolder&& other) noexcept
    : fd(std::exchange(other.fd, -1)), folderStatus(other.folderStatus) {
}

GuardedFolder& GuardedFolder::operator=(GuardedFolder&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) {
      ::close(fd);
    }
    fd = std::exchange(other.fd, -1);
    folderStatus = other.folderStatus;
  }
  return *this;
}
