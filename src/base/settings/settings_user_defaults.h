#pragma once

#include "base/settings/user_defaults.h"

#include <QSettings>

#include <memory>

// The platform's user defaults through QSettings: the native per-user store on macOS, an
// INI file under the user's configuration folder on Linux, for organisation and application
// "corvane".
class SettingsUserDefaults : public UserDefaults {
public:
  SettingsUserDefaults();
  // Reads and writes the INI file at `path` (tests of this backend).
  explicit SettingsUserDefaults(const QString& path);
  ~SettingsUserDefaults() override;

  void set(const QString& key, const QVariant& value) override;
  void remove(const QString& key) override;
  void synchronize() override;

protected:
  std::optional<QVariant> storedValue(const QString& key) const override;

private:
  // One QSettings object is not safe to share between threads without a lock.
  mutable std::mutex mutex;
  std::unique_ptr<QSettings> settings;
};
