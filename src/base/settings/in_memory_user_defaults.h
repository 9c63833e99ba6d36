#pragma once

#include "base/settings/user_defaults.h"

// User defaults that live only as long as the object: for tests.
class InMemoryUserDefaults : public UserDefaults {
public:
  InMemoryUserDefaults() = default;
  // Starts with `stored` already written, as a later launch finds it.
  explicit InMemoryUserDefaults(const QVariantMap& stored);

  void set(const QString& key, const QVariant& value) override;
  void remove(const QString& key) override;
  void synchronize() override;

  // What has been written so far, registered defaults left out.
  QVariantMap storedValues() const;
  int synchronizeCount() const;

protected:
  std::optional<QVariant> storedValue(const QString& key) const override;

private:
  mutable std::mutex mutex;
  QVariantMap values;
  int synchronizations = 0;
};
