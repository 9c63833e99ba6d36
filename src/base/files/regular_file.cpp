/*
 * Reads a whole file into memory under a size cap, after making sure that it is a regular one. The
 * file is opened first and then examined through its descriptor, so the check and the reading
 * concern the same file even if the path changes meanwhile. The size found only sets the first
 * buffer; the cap is enforced again on the bytes that really arrive.
 */
#include "base/files/regular_file.h"

#include "base/files/file_descriptor.h"
#include "base/files/file_system_error.h"
#include "base/files/undecodable_home.h"

#include <QFile>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString& path, int error) {
  const auto code = error == ENOENT                       ? FileSystemError::fileMissing
                    : (error == EACCES || error == EPERM) ? FileSystemError::permissionDenied
                                                          : FileSystemError::ioError;
  throw FileSystemError(code, path, QString::fromStdString(std::generic_category().message(error)));
}

}  // namespace

QByteArray RegularFile::read(const QString& path, qint64 limit) {
  if (UndecodableHome::isUnderLossyHome(path)) {
    throw FileSystemError(FileSystemError::invalidEncoding, path,
                          QStringLiteral("the home folder's name is not valid UTF-8"));
  }
  // Without O_NONBLOCK, opening a named pipe would wait for a writer before its kind is known.
  const FileDescriptor file(
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    fail(path, errno);
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    fail(path, errno);
  }
  if (!S_ISREG(info.st_mode)) {
    throw FileSystemError(FileSystemError::ioError, path, QStringLiteral("not a regular file"));
  }
  const auto tooLarge = [&] {
    return FileSystemError(FileSystemError::ioError, path,
                           QStringLiteral("larger than %1 bytes").arg(limit));
  };
  if (info.st_size > limit) {
    throw tooLarge();
  }
  // The file may grow while it is read: one byte beyond the cap is enough to tell.
  QByteArray data(qsizetype(std::max<off_t>(info.st_size, 0)) + 1, Qt::Uninitialized);
  qsizetype used = 0;
  for (;;) {
    // A file whose size was right leaves the spare byte unused: 100 bytes go into a buffer of 101
    // and the next read returns 0. A full buffer means there may be more, as with files that
    // report size 0.
    if (used == data.size()) {
      if (used > limit) {
        throw tooLarge();
      }
      // Doubling stops at one byte beyond the limit, so memory stays bounded however much the file
      // grows.
      data.resize(std::min<qsizetype>(data.size() * 2, qsizetype(limit) + 1));
    }
    const ssize_t count = ::read(file.get(), data.data() + used, size_t(data.size() - used));
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail(path, errno);
    }
    if (count == 0) {
      break;
    }
    used += count;
  }
  if (used > limit) {
    throw tooLarge();
  }
  data.truncate(used);
  return data;
}

std::optional<QByteArray> RegularFile::readIfRegular(const QString& path, qint64 limit) {
  try {
    return read(path, limit);
  } catch (const FileSystemError&) {
    return std::nullopt;
  }
}
