#pragma once

#include "base/text/version_number.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>

enum class EnvironmentProperty { hasHomebrewInstalled, hasValetInstalled };

// What the start-up learns about the machine before its checks: whether Valet answers, and, as
// a side effect of asking, Valet's version.
class EnvironmentManager {
public:
  using Values = std::map<EnvironmentProperty, bool>;

  Values values() const;

  // Runs "valet --version": when the answer names Laravel Valet, its version (if one can be read)
  // is stored in Valet::shared(). Records under hasValetInstalled whether Valet answered. Blocks:
  // background jobs only.
  void process();

  // The version in the output of "valet --version": nothing unless it names Laravel Valet and a
  // version can be read from the whole text.
  static std::optional<VersionNumber> valetVersionFrom(const QString& output);
  static QString valetVersionCommand() { return QStringLiteral("valet --version"); }
  // How long "valet --version" may take before it is ended, in seconds.
  static constexpr double valetVersionTimeout = 15.0;
  // What "valet --version" prints; empty, with a warning, when it did not answer in time (it is
  // ended then). Blocks: background jobs only.
  static QString valetVersionOutput();

private:
  mutable std::mutex mutex;
  Values recorded;
};
