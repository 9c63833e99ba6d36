/*
 * Names the temporaries of an atomic write and clears away leftovers. ownerOf reads back the pid
 * that templateFor put into the name, so the two must change together. removeStale filters names
 * by prefix, then by owner, and returns without an error when the folder cannot be opened.
 */
#include "base/files/atomic_write_temporary.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr time_t abandonedAfterSeconds = 60 * 60;

// FNV-1a: the same on every run and every machine, unlike Qt's seeded hashes.
quint32 stableHash(const QByteArray& bytes) {
  quint32 hash = 2166136261u;
  for (const char byte : bytes) {
    // The cast keeps bytes above 127 from being sign-extended where char is signed; the product
    // wraps modulo 2^32.
    hash = (hash ^ quint8(byte)) * 16777619u;
  }
  return hash;
}

// The owner's pid from "<prefix><pid>-XXXXXX"; 0 for a name of another shape.
pid_t ownerOf(const QByteArray& name, qsizetype prefixLength) {
  const qsizetype dash = name.indexOf('-', prefixLength);
  // The first test covers both a missing dash (-1) and an empty pid.
  if (dash <= prefixLength || name.size() - dash - 1 != 6) {
    return 0;
  }
  bool ok = false;
  const long long pid = name.mid(prefixLength, dash - prefixLength).toLongLong(&ok);
  return ok && pid > 0 ? pid_t(pid) : 0;
}

bool ownerRuns(pid_t owner) {
  // Signal 0 only tests for the process. EPERM means that it exists under another user, so ESRCH
  // alone counts as gone.
  return ::kill(owner, 0) == 0 || errno != ESRCH;
}

bool abandoned(int folder, const char* name) {
  struct stat info {};
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  return std::time(nullptr) - info.st_mtime > abandonedAfterSeconds;
}

}  // namespace

QByteArray AtomicWriteTemporary::prefixFor(const QByteArray& targetName) {
  return QByteArrayLiteral(".corvane-") +
         QByteArray::number(stableHash(targetName), 16).rightJustified(8, '0') + '-';
}

QByteArray AtomicWriteTemporary::templateFor(const QByteArray& targetName, pid_t owner) {
  return prefixFor(targetName) + QByteArray::number(qint64(owner)) + QByteArrayLiteral("-XXXXXX");
}

void AtomicWriteTemporary::removeStale(const QByteArray& folder, const QByteArray& targetName) {
  const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    return;
  }
  // On success the listing owns the descriptor and closedir closes it; only the failure path
  // closes it by hand.
  DIR* listing = ::fdopendir(folderFd);
  if (listing == nullptr) {
    ::close(folderFd);
    return;
  }
  const QByteArray prefix = prefixFor(targetName);
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray name(entry->d_name);
    if (!name.startsWith(prefix)) {
      continue;
    }
    const pid_t owner = ownerOf(name, prefix.size());
    if (owner == 0) {
      continue;
    }
    // A file that carries our own pid can go only by its age.
    const bool gone = owner != self && !ownerRuns(owner);
    if (gone || abandoned(folderFd, entry->d_name)) {
      ::unlinkat(folderFd, entry->d_name, 0);
    }
  }
  ::closedir(listing);
}
