#pragma once

#include "base/files/file_system_protocol.h"

// The disk, through POSIX calls. Keeps nothing between calls, so any thread may use it.
class RealFileSystem : public FileSystemProtocol {
public:
  QString homeDirectory() const override;

  void createDirectory(const QString& path, bool withIntermediateDirectories) override;
  // Atomic: the text goes to a temporary file in the same folder, which is synced, given the
  // replaced file's permission bits (0666 under the umask for a new file) and renamed over it.
  // Temporaries that a killed write of the same file left behind are removed first.
  // A symbolic link (or a chain of them) is followed: its final target is replaced, the link stays.
  void writeString(const QString& path, const QString& text) override;
  // Only a regular file (after links) of at most 8 MiB: a device or a named pipe never ends.
  QString readString(const QString& path) override;
  QStringList listDirectory(const QString& path) override;
  QString symlinkDestination(const QString& path) override;
  // Never replaces an existing destination.
  void move(const QString& from, const QString& to) override;
  // A folder goes with everything in it; links inside it are removed, never followed.
  void remove(const QString& path) override;
  // Adds the execute bits that "chmod +x" would add: those the umask does not mask.
  void makeExecutable(const QString& path) override;
  bool isExecutableFile(const QString& path) override;
  bool isWritableFile(const QString& path) override;
  bool pathExists(const QString& path) override;
  bool fileExists(const QString& path) override;
  bool directoryExists(const QString& path) override;
  bool isSymlink(const QString& path) override;
  bool isDirectory(const QString& path) override;

  // The process's file-creation mask, read without changing it where the platform allows.
  static unsigned currentUmask();

private:
  QString expand(const QString& path) const;
};
