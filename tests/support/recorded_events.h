#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// What a test's stand-ins did, in order, recorded from any thread.
class RecordedEvents {
public:
  void add(const QString& event) {
    const std::lock_guard lock(mutex);
    recorded << event;
  }
  QStringList all() const {
    const std::lock_guard lock(mutex);
    return recorded;
  }
  qsizetype count(const QString& event) const { return all().count(event); }
  qsizetype indexOf(const QString& event) const { return all().indexOf(event); }

private:
  mutable std::mutex mutex;
  QStringList recorded;
};
