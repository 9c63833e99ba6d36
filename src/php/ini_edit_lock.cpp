#include "php/ini_edit_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace {

// One mutex per file, kept for the rest of the process: a process only ever edits the handful
// of ini files of its PHP versions.
std::mutex& mutexFor(const QString& key) {
  static std::mutex registryMutex;
  static QHash<QString, std::shared_ptr<std::mutex>> registry;
  const std::lock_guard guard(registryMutex);
  auto& slot = registry[key];
  if (!slot) {
    slot = std::make_shared<std::mutex>();
  }
  return *slot;
}

}  // namespace

QString IniEditLock::canonicalKey(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

IniEditLock::IniEditLock(const QString& path) : lock(mutexFor(canonicalKey(path))) {
}
