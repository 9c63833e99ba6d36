#pragma once

#include "base/process/shell_protocol.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>

// JSON form of a stream: {"stdOut": {}}, {"stdErr": {}} or {"stdIn": {}}.
QJsonObject shellStreamToJson(ShellStream stream);
ShellStream shellStreamFromJson(const QJsonValue& value);  // throws JsonDecodeError

// One canned piece of output of the in-memory shell, added after `delay` seconds.
struct FakeShellOutput {
  double delay = 0;
  QString output;
  ShellStream stream = ShellStream::stdOut;

  bool operator==(const FakeShellOutput&) const = default;

  // {"delay": 0.5, "output": "...", "stream": {"stdOut": {}}}; every member is required.
  static FakeShellOutput fromJson(const QJsonValue& value);  // throws JsonDecodeError
  QJsonObject toJson() const;
};

// The canned answer of the in-memory shell to one command line.
struct BatchFakeShellOutput {
  using Sleeper = std::function<void(std::chrono::nanoseconds)>;

  QList<FakeShellOutput> items;

  bool operator==(const BatchFakeShellOutput&) const = default;

  // Plays the items back in order, waiting each item's delay first unless `skipDelays` is set;
  // standard output and standard error are gathered, items on standard input are dropped.
  ShellOutput replay(bool skipDelays) const;
  // The same with another way of waiting, so tests need not wait for real.
  ShellOutput replay(bool skipDelays, const Sleeper& sleep) const;

  // {"items": [...]}; the member is required.
  static BatchFakeShellOutput fromJson(const QJsonValue& value);  // throws JsonDecodeError
  QJsonObject toJson() const;

  // A delay that cannot be waited for (negative, infinite, not a number) counts as none; one too
  // long for the clock is cut to the longest wait the clock can express.
  static std::chrono::nanoseconds delayDuration(double seconds);
};
