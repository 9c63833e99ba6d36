/*
 * Carries out file operations with POSIX calls and turns their failures into FileSystemError.
 * Paths become bytes in native(), which refuses those under a home whose name does not decode;
 * yes/no questions put to statOf() or access() answer no there instead of throwing. Writing
 * follows links first and then swaps in a finished temporary file, while reading is left to
 * RegularFile. Some methods expand a leading "~"; listing, moving, removing, reading a link,
 * isSymlink() and isDirectory() take the path as it stands. System calls report through errno, so
 * it has to be copied before a further call can change it.
 */
#include "base/files/real_file_system.h"

#include "base/files/atomic_write_temporary.h"
#include "base/files/file_descriptor.h"
#include "base/files/regular_file.h"
#include "base/files/tilde_expansion.h"
#include "base/files/undecodable_home.h"
#include "base/log.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace {

// A path under a home folder whose name did not decode names a sibling of the real home.
QByteArray native(const QString& path) {
  if (UndecodableHome::isUnderLossyHome(path)) {
    throw FileSystemError(FileSystemError::invalidEncoding, path,
                          QStringLiteral("the home folder's name is not valid UTF-8"));
  }
  return QFile::encodeName(path);
}

// A name as the system gave it, or nothing (after a warning) when it does not decode: its
// decoded form would name another item.
std::optional<QString> decodedName(const QByteArray& name, const QString& folder) {
  if (UndecodableHome::roundTrips(name)) {
    return QFile::decodeName(name);
  }
  Log::warning(QStringLiteral("Left out an entry of `") + folder +
               QStringLiteral("` whose name is not valid UTF-8: `") + QFile::decodeName(name) +
               QLatin1Char('`'));
  return std::nullopt;
}

// Errors without a code of their own, such as ELOOP from finalTarget() or EISDIR from
// writeString(), end up as ioError; the system's message still tells them apart.
FileSystemError::Code codeFor(int error) {
  switch (error) {
    case ENOENT:
      return FileSystemError::fileMissing;
    case EEXIST:
      return FileSystemError::alreadyExists;
    case ENOTDIR:
      return FileSystemError::notDirectory;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileSystemError::permissionDenied;
    default:
      return FileSystemError::ioError;
  }
}

[[noreturn]] void fail(const QString& path, int error) {
  throw FileSystemError(codeFor(error), path,
                        QString::fromStdString(std::generic_category().message(error)));
}

// No value stands for any failure, a folder that may not be searched as well as a missing item.
// The lossy home is tested here first because native() would throw for it.
std::optional<struct stat> statOf(const QString& path, bool followLinks) {
  struct stat info {};
  if (UndecodableHome::isUnderLossyHome(path)) {
    return std::nullopt;
  }
  const QByteArray bytes = native(path);
  const int result =
      followLinks ? ::stat(bytes.constData(), &info) : ::lstat(bytes.constData(), &info);
  if (result != 0) {
    return std::nullopt;
  }
  return info;
}

// Unlike statOf(), this throws when the item cannot be examined, and it describes a link itself,
// not what the link leads to.
struct stat lstatOrFail(const QString& path) {
  struct stat info {};
  if (::lstat(native(path).constData(), &info) != 0) {
    fail(path, errno);
  }
  return info;
}

QString readLink(const QString& path) {
  const QByteArray bytes = native(path);
  QByteArray buffer(256, Qt::Uninitialized);
  for (;;) {
    const ssize_t length = ::readlink(bytes.constData(), buffer.data(), size_t(buffer.size()));
    if (length < 0) {
      if (errno == EINVAL) {
        throw FileSystemError(FileSystemError::notSymlink, path);
      }
      fail(path, errno);
    }
    // readlink cuts a long destination off without saying so. A result that fills the buffer may
    // be cut, so 256 bytes in a buffer of 256 lead to another try with 512; only a shorter result
    // is known to be whole.
    if (length < buffer.size()) {
      const QByteArray destination = buffer.left(length);
      if (!UndecodableHome::roundTrips(destination)) {
        throw FileSystemError(FileSystemError::invalidEncoding, path,
                              QStringLiteral("the link's destination is not valid UTF-8"));
      }
      return QFile::decodeName(destination);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".".
QString parentOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) {
    return QStringLiteral(".");
  }
  return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// An empty `name` gives the folder with a closing slash, which replaceAtomically() uses as the
// prefix of its temporary file.
QString joined(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The item a write through `path` lands on: the end of its chain of links, which may not exist.
QString finalTarget(const QString& path) {
  constexpr int maximumHops = 40;  // the kernel's own limit for a path lookup
  QString current = path;
  for (int hop = 0; hop < maximumHops; ++hop) {
    // The link itself is examined, so a dangling link is still followed and the walk ends at the
    // missing item, which the write then creates.
    const auto info = statOf(current, false);
    if (!info || !S_ISLNK(info->st_mode)) {
      return current;
    }
    const QString destination = readLink(current);
    // A relative destination counts from the folder that holds the link: "/a/link" leading to
    // "../b" becomes "/a/../b", and the kernel resolves the "..".
    current = destination.startsWith(QLatin1Char('/')) ? destination
                                                       : joined(parentOf(current), destination);
  }
  fail(path, ELOOP);
}

// One write() may take only part of the data, so the rest is offered again until nothing is left;
// a call interrupted by a signal is simply repeated.
void writeAll(int fd, const QByteArray& data, const QString& path) {
  const char* cursor = data.constData();
  size_t left = size_t(data.size());
  while (left > 0) {
    const ssize_t written = ::write(fd, cursor, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail(path, errno);
    }
    cursor += written;
    left -= size_t(written);
  }
}

void syncFolder(const QString& folder) {
  // Makes the rename durable; a folder that cannot be opened for this loses nothing but that.
  const FileDescriptor fd(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) {
    ::fsync(fd.get());
  }
}

// Writes `data` into a new file beside `target` and renames it over `target`.
void replaceAtomically(const QString& target, const QByteArray& data, mode_t mode) {
  const QString folder = parentOf(target);
  const QByteArray name = native(target.mid(target.lastIndexOf(QLatin1Char('/')) + 1));
  AtomicWriteTemporary::removeStale(native(folder), name);
  // The temporary file lies in the target's own folder because rename() cannot cross from one file
  // system to another.
  QByteArray temporary =
      native(joined(folder, QString())) + AtomicWriteTemporary::templateFor(name, ::getpid());
  // mkostemp writes the name it picked into `temporary`, so the rename and the clean-up below use
  // the real name.
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) {
    fail(target, errno);
  }
  // From here on the temporary file exists, so any failure has to remove it before the error goes
  // on to the caller.
  try {
    writeAll(fd.get(), data, target);
    // mkostemp creates the file with mode 0600, and fchmod sets the wanted bits without applying
    // the umask. The data is synced before the rename, or a crash could leave the target's name on
    // a file with missing contents.
    if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0) {
      fail(target, errno);
    }
    // Closed by hand because close() can still report a failed write, and then the old target must
    // stay in place.
    if (::close(fd.release()) != 0) {
      fail(target, errno);
    }
    if (::rename(temporary.constData(), native(target).constData()) != 0) {
      fail(target, errno);
    }
  } catch (...) {
    ::unlink(temporary.constData());
    throw;
  }
  syncFolder(folder);
}

// Creates every missing folder on the way to `path`, and `path` itself.
void createWithParents(const QString& path) {
  // The search starts at index 1 to pass over a leading slash: "/a/b" makes "/a" and then "/a/b".
  for (qsizetype end = path.indexOf(QLatin1Char('/'), 1);;
       end = path.indexOf(QLatin1Char('/'), end + 1)) {
    const bool last = end < 0;
    const QString step = last ? path : path.left(end);
    // A doubled or closing slash yields a step such as "/a/", which was already handled as "/a"
    // and is skipped.
    if (!step.isEmpty() && !step.endsWith(QLatin1Char('/')) &&
        ::mkdir(native(step).constData(), 0777) != 0) {
      const int error = errno;
      const auto info = statOf(step, true);
      // EEXIST is fine when a folder is there, even one another process has just made. Links are
      // followed, so a link to a folder passes, while a dangling link fails.
      if (error != EEXIST || !info) {
        fail(step, error);
      }
      if (!S_ISDIR(info->st_mode)) {
        fail(step, last ? EEXIST : ENOTDIR);
      }
    }
    if (last) {
      return;
    }
  }
}

// Works on the bytes of the names, so an entry whose name is not valid UTF-8 goes too.
void removeTreeBytes(const QByteArray& path) {
  struct stat info {};
  // lstat does not follow a link, so a link to a folder is unlinked below and what it leads to
  // stays untouched.
  if (::lstat(path.constData(), &info) != 0) {
    fail(QFile::decodeName(path), errno);
  }
  if (S_ISDIR(info.st_mode)) {
    DIR* folder = ::opendir(path.constData());
    if (folder == nullptr) {
      fail(QFile::decodeName(path), errno);
    }
    // The names are gathered and the folder closed before anything is removed: the listing is not
    // disturbed by its own deletions, and deep trees do not hold one open descriptor per level.
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(folder)) {
      const QByteArray name(entry->d_name);
      if (name != "." && name != "..") {
        names.append(name);
      }
    }
    ::closedir(folder);
    for (const QByteArray& name : names) {
      removeTreeBytes(path.endsWith('/') ? path + name : path + '/' + name);
    }
    if (::rmdir(path.constData()) != 0) {
      fail(QFile::decodeName(path), errno);
    }
  } else if (::unlink(path.constData()) != 0) {
    fail(QFile::decodeName(path), errno);
  }
}

void removeTree(const QString& path) {
  removeTreeBytes(native(path));
}

// On false, errno holds the reason, and move() reads it.
bool renameWithoutReplacing(const QString& from, const QString& to) {
#if defined(__APPLE__)
  return ::renamex_np(native(from).constData(), native(to).constData(), RENAME_EXCL) == 0;
#else
  if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(),
                  RENAME_NOREPLACE) == 0) {
    return true;
  }
  // EINVAL can mean that the file system does not support the flag, ENOSYS that the kernel lacks
  // the call. Any other error is a real answer, such as EEXIST for a taken destination.
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  // A file system without the no-replace flag: check first, as well as it can be done there.
  if (statOf(to, false)) {
    // The check itself succeeded and set no error, so the reason is put in by hand.
    errno = EEXIST;
    return false;
  }
  return ::rename(native(from).constData(), native(to).constData()) == 0;
#endif
}

std::optional<unsigned> umaskFromProcess() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("Umask:")) {
      bool ok = false;
      // The value is octal text: "0022" gives 022, which is 18 in decimal.
      const unsigned value = line.mid(6).trimmed().toUInt(&ok, 8);
      if (ok) {
        return value;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

QString RealFileSystem::homeDirectory() const {
  return QDir::homePath();
}

QString RealFileSystem::expand(const QString& path) const {
  return expandTilde(path, homeDirectory());
}

unsigned RealFileSystem::currentUmask() {
  if (const auto value = umaskFromProcess()) {
    return *value;
  }
  // Without /proc the mask can only be read by setting it; a file created by another thread in
  // this short window gets the stricter 077.
  static std::mutex mutex;
  // Without the lock, a second thread could read the temporary 077 as the real mask and later put
  // it back for good.
  const std::lock_guard lock(mutex);
  const mode_t value = ::umask(077);
  ::umask(value);
  return value;
}

void RealFileSystem::createDirectory(const QString& path, bool withIntermediateDirectories) {
  const QString target = expand(path);
  // createWithParents() skips empty steps and would report success for an empty path.
  if (target.isEmpty()) {
    fail(target, ENOENT);
  }
  if (withIntermediateDirectories) {
    // This way accepts a folder that already exists; the single mkdir below fails with
    // alreadyExists.
    createWithParents(target);
  } else if (::mkdir(native(target).constData(), 0777) != 0) {
    fail(target, errno);
  }
}

void RealFileSystem::writeString(const QString& path, const QString& text) {
  const QString target = finalTarget(expand(path));
  // With a umask of 022 a new file gets 0644.
  mode_t mode = 0666 & ~mode_t(currentUmask());
  if (const auto info = statOf(target, false)) {
    if (S_ISDIR(info->st_mode)) {
      fail(target, EISDIR);
    }
    // 07777 drops the file-type bits and keeps the permissions together with the set-id and sticky
    // bits.
    mode = info->st_mode & 07777;
  }
  replaceAtomically(target, text.toUtf8(), mode);
}

QString RealFileSystem::readString(const QString& path) {
  const QString target = expand(path);
  const QByteArray data = RegularFile::read(target, RegularFile::generalLimit);
  // Stateless makes a sequence cut off at the end of the data an error instead of a remainder kept
  // for a next call. The other flag keeps a leading byte order mark in the text.
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  // decode() does its work only when its result is turned into a QString, so hasError() means
  // something only after this line.
  QString text = decoder.decode(data);
  if (decoder.hasError()) {
    throw FileSystemError(FileSystemError::invalidEncoding, target);
  }
  return text;
}

QStringList RealFileSystem::listDirectory(const QString& path) {
  DIR* folder = ::opendir(native(path).constData());
  if (folder == nullptr) {
    fail(path, errno);
  }
  QStringList names;
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells which. It is
    // cleared on every pass because the work on the previous entry may have changed it.
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      break;
    }
    const QByteArray name(entry->d_name);
    if (name == "." || name == "..") {
      continue;
    }
    if (const auto decoded = decodedName(name, path)) {
      names.append(*decoded);
    }
  }
  const int error = errno;
  ::closedir(folder);
  if (error != 0) {
    fail(path, error);
  }
  return names;
}

QString RealFileSystem::symlinkDestination(const QString& path) {
  return readLink(path);
}

void RealFileSystem::move(const QString& from, const QString& to) {
  if (!renameWithoutReplacing(from, to)) {
    const int error = errno;
    // A taken destination is blamed on `to`; every other failure is reported against `from`.
    fail(error == EEXIST ? to : from, error);
  }
}

void RealFileSystem::remove(const QString& path) {
  removeTree(path);
}

void RealFileSystem::makeExecutable(const QString& path) {
  const QString target = expand(path);
  struct stat info {};
  if (::stat(native(target).constData(), &info) != 0) {
    fail(target, errno);
  }
  // With a umask of 022 all three execute bits are added and 0644 becomes 0755; with 077 only the
  // owner's is, giving 0744.
  const mode_t added = 0111 & ~mode_t(currentUmask());
  if (::chmod(native(target).constData(), (info.st_mode & 07777) | added) != 0) {
    fail(target, errno);
  }
}

bool RealFileSystem::isExecutableFile(const QString& path) {
  const QString target = expand(path);
  // Both rights are asked for, since a script must be read by its interpreter as well as executed.
  return !UndecodableHome::isUnderLossyHome(target) &&
         ::access(native(target).constData(), R_OK | X_OK) == 0;
}

bool RealFileSystem::isWritableFile(const QString& path) {
  const QString target = expand(path);
  return !UndecodableHome::isUnderLossyHome(target) &&
         ::access(native(target).constData(), W_OK) == 0;
}

// Links are followed, so a dangling link does not exist as far as this is concerned.
bool RealFileSystem::pathExists(const QString& path) {
  return statOf(expand(path), true).has_value();
}

bool RealFileSystem::fileExists(const QString& path) {
  const auto info = statOf(expand(path), true);
  // Whatever is not a folder counts as a file here, pipes and devices included.
  return info && !S_ISDIR(info->st_mode);
}

bool RealFileSystem::directoryExists(const QString& path) {
  const auto info = statOf(expand(path), true);
  return info && S_ISDIR(info->st_mode);
}

bool RealFileSystem::isSymlink(const QString& path) {
  return S_ISLNK(lstatOrFail(path).st_mode);
}

// A link to a folder gives false and a missing item throws, whereas directoryExists() answers true
// and false for those two.
bool RealFileSystem::isDirectory(const QString& path) {
  return S_ISDIR(lstatOrFail(path).st_mode);
}
