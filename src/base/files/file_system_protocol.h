#pragma once

#include "base/files/file_system_error.h"

#include <QString>
#include <QStringList>

// All reading, writing and testing of files goes through this interface, so the whole engine runs
// on the disk or on the in-memory double alike. Operations marked "expands" accept a path that
// begins with "~" (see expandTilde); the others take full paths. Failures throw FileSystemError.
// The boolean tests never throw: a path that cannot be examined gives false.
class FileSystemProtocol {
public:
  virtual ~FileSystemProtocol() = default;

  // The folder that "~" stands for under this file system.
  virtual QString homeDirectory() const = 0;

  virtual void createDirectory(const QString& path,
                               bool withIntermediateDirectories) = 0;      // expands
  virtual void writeString(const QString& path, const QString& text) = 0;  // expands
  virtual QString readString(const QString& path) = 0;                     // expands
  virtual QStringList listDirectory(const QString& path) = 0;
  virtual QString symlinkDestination(const QString& path) = 0;
  virtual void move(const QString& from, const QString& to) = 0;
  virtual void remove(const QString& path) = 0;
  virtual void makeExecutable(const QString& path) = 0;    // expands
  virtual bool isExecutableFile(const QString& path) = 0;  // expands
  virtual bool isWritableFile(const QString& path) = 0;    // expands
  virtual bool pathExists(const QString& path) = 0;        // expands
  virtual bool fileExists(const QString& path) = 0;        // expands
  virtual bool directoryExists(const QString& path) = 0;   // expands
  virtual bool isSymlink(const QString& path) = 0;
  virtual bool isDirectory(const QString& path) = 0;
};
