#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <mutex>
#include <optional>

// The per-user key-value store the settings live in. Registered defaults are kept in memory only:
// a key that was never written reads as its registered default, and nothing registered is ever
// written to the backend. Backends supply the stored values; the typed reads are shared.
// Safe to use from several threads.
class UserDefaults {
public:
  virtual ~UserDefaults() = default;

  // Adds `defaults` to the registered ones (a key registered again takes the new default).
  void registerDefaults(const QVariantMap& defaults);

  // The stored value, else the registered default, else nothing: tells absent from present.
  std::optional<QVariant> object(const QString& key) const;

  // Absent reads as false. Texts count as true when they read "true" or "yes" (any case) or a
  // non-zero number.
  bool boolForKey(const QString& key) const;
  // Texts as they are, numbers in their written form; absent or any other kind reads as nothing.
  std::optional<QString> stringForKey(const QString& key) const;
  // Absent, or a text that is no whole number, reads as 0.
  qint64 integerForKey(const QString& key) const;

  virtual void set(const QString& key, const QVariant& value) = 0;
  virtual void remove(const QString& key) = 0;
  // Makes the written values reach the disk now rather than at the backend's leisure.
  virtual void synchronize() = 0;

protected:
  // The value written under `key`, ignoring registered defaults.
  virtual std::optional<QVariant> storedValue(const QString& key) const = 0;

private:
  mutable std::mutex registeredMutex;
  QVariantMap registered;
};
