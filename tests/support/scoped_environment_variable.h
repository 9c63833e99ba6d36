#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Sets (or, given no value, removes) one environment variable for the guard's lifetime and puts
// back what was there before, set or not.
class ScopedEnvironmentVariable {
public:
  explicit ScopedEnvironmentVariable(const char* name, std::optional<QByteArray> value = {})
      : name(name) {
    if (qEnvironmentVariableIsSet(name)) {
      previous = qgetenv(name);
    }
    if (value) {
      qputenv(name, *value);
    } else {
      qunsetenv(name);
    }
  }

  ~ScopedEnvironmentVariable() {
    if (previous) {
      qputenv(name, *previous);
    } else {
      qunsetenv(name);
    }
  }

  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
  const char* name;
  std::optional<QByteArray> previous;
};
