/*
 * Turns a failed operation into an exception that keeps the code and path for the caller to branch
 * on, next to a finished text.
 */
#include "base/files/file_system_error.h"

namespace {

const char* describe(FileSystemError::Code code) {
  switch (code) {
    case FileSystemError::fileMissing:
      return "No such file or folder";
    case FileSystemError::alreadyExists:
      return "Already exists";
    case FileSystemError::notSymlink:
      return "Not a symbolic link";
    case FileSystemError::invalidSymlink:
      return "Invalid symbolic link";
    case FileSystemError::notDirectory:
      return "Not a folder";
    case FileSystemError::permissionDenied:
      return "Permission denied";
    case FileSystemError::invalidEncoding:
      return "Not valid UTF-8";
    case FileSystemError::ioError:
      return "Input/output error";
  }
  // Reached only with a value that is none of the enumerators.
  return "File error";
}

QString message(FileSystemError::Code code, const QString& path, const QString& detail) {
  // fileMissing for "/a" gives "No such file or folder: /a"; a detail "x" adds " (x)".
  QString text = QString::fromLatin1(describe(code)) + QStringLiteral(": ") + path;
  if (!detail.isEmpty()) {
    text += QStringLiteral(" (") + detail + QLatin1Char(')');
  }
  return text;
}

}  // namespace

// toStdString encodes as UTF-8, so what() does too.
FileSystemError::FileSystemError(Code code, const QString& path, const QString& detail)
    : std::runtime_error(message(code, path, detail).toStdString()), code(code), path(path) {
}
