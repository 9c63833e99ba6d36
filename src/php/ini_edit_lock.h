#pragma once

#include <QString>

#include <mutex>

// Held while one edit of an ini file runs (a value replaced, an extension line toggled), so two
// edits of one file never run at the same time and none of them works from lines that another is
// about to overwrite. Paths that reach the same file through symbolic links share one lock.
// Blocks until the file is free; take it in background jobs only, and never two at once.
class IniEditLock {
public:
  explicit IniEditLock(const QString& path);

  IniEditLock(const IniEditLock&) = delete;
  IniEditLock& operator=(const IniEditLock&) = delete;

  // The key the lock is kept under: the path with every symbolic link resolved, or, for a path
  // that does not resolve (a missing file, the in-memory file system), the path made clean.
  static QString canonicalKey(const QString& path);

private:
  std::unique_lock<std::mutex> lock;
};
