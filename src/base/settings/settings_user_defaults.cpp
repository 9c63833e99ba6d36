/*
 * Keeps the user defaults in one QSettings object and takes the mutex around each use of it.
 */
#include "base/settings/settings_user_defaults.h"

SettingsUserDefaults::SettingsUserDefaults()
    : settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("corvane"), QStringLiteral("corvane"))) {
}

SettingsUserDefaults::SettingsUserDefaults(const QString& path)
    : settings(std::make_unique<QSettings>(path, QSettings::IniFormat)) {
}

SettingsUserDefaults::~SettingsUserDefaults() = default;

void SettingsUserDefaults::set(const QString& key, const QVariant& value) {
  const std::lock_guard lock(mutex);
  settings->setValue(key, value);
}

void SettingsUserDefaults::remove(const QString& key) {
  const std::lock_guard lock(mutex);
  // QSettings also removes the keys below this one: removing "a" takes "a/b" with it.
  settings->remove(key);
}

void SettingsUserDefaults::synchronize() {
  const std::lock_guard lock(mutex);
  settings->sync();
}

std::optional<QVariant> SettingsUserDefaults::storedValue(const QString& key) const {
  const std::lock_guard lock(mutex);
  // value() gives an invalid QVariant for a missing key, so presence is tested separately, under
  // the same lock so that no other thread can remove the key in between.
  if (!settings->contains(key)) {
    return std::nullopt;
  }
  return settings->value(key);
}
