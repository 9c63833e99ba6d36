#pragma once

#include <QString>

#include <stdexcept>

// A failed file operation, from the disk or from the in-memory double.
class FileSystemError : public std::runtime_error {
public:
  enum Code {
    fileMissing,
    alreadyExists,
    notSymlink,
    invalidSymlink,
    notDirectory,
    permissionDenied,
    invalidEncoding,
    ioError,
  };

  FileSystemError(Code code, const QString& path, const QString& detail = {});

  Code code;
  QString path;
};
