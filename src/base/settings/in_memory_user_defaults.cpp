/*
 * Keeps settings in a map that lasts as long as the object, with one mutex around both the map and
 * the count of synchronize calls. Synchronizing writes nothing out; it only raises the count that
 * can be read back.
 */
#include "base/settings/in_memory_user_defaults.h"

InMemoryUserDefaults::InMemoryUserDefaults(const QVariantMap& stored) : values(stored) {
}

void InMemoryUserDefaults::set(const QString& key, const QVariant& value) {
  const std::lock_guard lock(mutex);
  values.insert(key, value);
}

void InMemoryUserDefaults::remove(const QString& key) {
  const std::lock_guard lock(mutex);
  values.remove(key);
}

void InMemoryUserDefaults::synchronize() {
  const std::lock_guard lock(mutex);
  ++synchronizations;
}

QVariantMap InMemoryUserDefaults::storedValues() const {
  const std::lock_guard lock(mutex);
  // The copy is made while the lock is held, so the caller can walk through it while other threads
  // change the store.
  return values;
}

int InMemoryUserDefaults::synchronizeCount() const {
  const std::lock_guard lock(mutex);
  return synchronizations;
}

std::optional<QVariant> InMemoryUserDefaults::storedValue(const QString& key) const {
  const std::lock_guard lock(mutex);
  const auto found = values.constFind(key);
  // Looks for the key and not at the value, so a stored invalid QVariant still counts as present.
  if (found == values.constEnd()) {
    return std::nullopt;
  }
  return found.value();
}
