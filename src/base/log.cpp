/*
 * Writes log lines to standard output; the public calls differ only in level and prefix, and all
 * end in write().
 */
#include "base/log.h"

#include <cstdio>
#include <mutex>

Log& Log::shared() {
  static Log instance;
  return instance;
}

void Log::error(const QString& text) {
  write(Verbosity::error, "[E] ", text);
}
void Log::warning(const QString& text) {
  write(Verbosity::warning, "[W] ", text);
}
void Log::info(const QString& text) {
  write(Verbosity::info, "", text);
}
void Log::performance(const QString& text) {
  write(Verbosity::performance, "[P] ", text);
}

void Log::write(Verbosity needed, const char* prefix, const QString& text) {
  // A higher number is more talkative: at the default, warning (2), errors (1) and warnings pass
  // while info (3) is dropped before its text is converted.
  if (static_cast<int>(shared().verbosity()) < static_cast<int>(needed)) {
    return;
  }
  // One buffer and one write under a lock, so lines from different threads never mix.
  const QByteArray line = QByteArray(prefix) + text.toUtf8() + '\n';
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fflush(stdout);
}
