#pragma once

#include "base/text/version_number.h"

#include <QList>
#include <QString>

#include <future>
#include <memory>
#include <optional>

class PhpConfigurationFile;

// A snapshot of the globally linked PHP: its version, whether it is broken, the three limits the
// menu shows and its ini files (php.ini first, then the scanned ones in PHP's order). Never
// changed once made: whoever wants fresh data makes a new one and swaps it in whole.
class ActivePhpInstallation {
public:
  struct Limits {
    QString memory_limit;
    QString upload_max_filesize;
    QString post_max_size;

    bool operator==(const Limits&) const = default;
  };

  // Reads everything at once on the calling thread: php-config, then (unless broken) php.ini, the
  // three limits and the scanned ini files. Runs up to five short processes directly.
  ActivePhpInstallation();

  const std::optional<VersionNumber>& version() const { return linkedVersion; }
  const std::optional<Limits>& limits() const { return displayedLimits; }
  const QList<std::shared_ptr<PhpConfigurationFile>>& iniFiles() const { return files; }
  bool hasErrorState() const { return broken; }

  // The Homebrew formula of this version: "php" when the plain php formula stands for it (and
  // for an installation without a version), else "php@" and the major.minor.
  QString formula() const;

  // The display text of an ini setting as the linked PHP reports it: "∞" for -1, the value and
  // "B" for a byte count with an optional K, M or G, and "⚠️" for anything else.
  static QString getByteCount(const QString& key);

  // Whether this version's PHP-FPM is set up to serve Valet. Blocks on the disk or the shell:
  // background jobs only. An installation without a version counts as set up.
  bool isPhpFpmConfiguredForValet() const;

  // Checks the PHP-FPM set-up in a background job and, when it is broken, tells the user with an
  // alert on the main thread. Returns at once; the future is ready once the check (and the alert)
  // is done, for callers that want to know.
  std::future<void> alertIfPhpFpmBroken() const;

private:
  void determineVersion();
  void readIniFile(const QString& path, const QString& pathAsWritten);
  void readScannedIniFiles();

  static bool isPhpFpmConfiguredForValet(const std::optional<VersionNumber>& version);

  std::optional<VersionNumber> linkedVersion;
  std::optional<Limits> displayedLimits;
  QList<std::shared_ptr<PhpConfigurationFile>> files;
  bool broken = false;
};
