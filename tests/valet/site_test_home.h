/*
 * Gives a test a temporary home folder on the real disk and points the active file system, the PHP
 * versions and the shared Valet configuration at it. The members set up the redirection as they
 * are initialised, so it is in place when the constructor body writes config.json and loads it. On
 * destruction the guards go first and the folder last.
 */
#pragma once

#include "base/files/active_file_system.h"
#include "base/log.h"
#include "support/homed_real_file_system.h"
#include "valet/active_site_php_versions.h"
#include "valet/fixed_site_php_versions.h"
#include "valet/valet.h"
#include "valet_test_files.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <string>

// A home folder on the disk for one test, with Valet's folders under it, the installed PHP
// versions of the test's choosing (8.1 linked as 8.1.13; 8.1, 8.0 and 7.4 installed), and
// Valet::shared() holding a configuration with the top-level domain "test".
class SiteTestHome {
public:
  SiteTestHome() {
    EXPECT_TRUE(folder.isValid());
    writeConfiguration(QStringLiteral(R"({"tld": "test", "paths": []})"));
  }

  QString path(const QString& relative = QString()) const {
    return relative.isEmpty() ? home : home + QLatin1Char('/') + relative;
  }
  QString valetPath(const QString& relative) const {
    return path(QStringLiteral(".config/valet/") + relative);
  }

  void write(const QString& relative, const QString& text = QString()) const {
    writeTestFile(path(relative), text);
  }
  // A failed assertion returns from this helper only; the calling test goes on.
  void makeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }
  void link(const QString& relative, const QString& destination) const {
    // QFile::link() does not create missing parent folders, so they are made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
    ASSERT_TRUE(QFile::link(destination, path(relative))) << relative.toStdString();
  }

  // Loads the file at once, because writing it alone would leave the shared object with the
  // earlier configuration.
  void writeConfiguration(const QString& json) const {
    writeTestFile(valetPath(QStringLiteral("config.json")), json);
    Valet::shared().loadConfiguration();
  }

  void setPhp(const QStringList& installed, std::optional<VersionNumber> active) {
    php = std::make_shared<FixedSitePhpVersions>(installed, std::move(active));
    // emplace() destroys the old guard before it builds the new one, so the two never overlap.
    phpGuard.emplace(php);
  }

private:
  QTemporaryDir folder;
  // Members are initialised in the order they are declared, and this one needs the folder above
  // it, as the guards need the values above them. The canonical path has symbolic links resolved,
  // so it matches other resolved paths even where the temporary folder is reached through a link.
  QString home = QDir(folder.path()).canonicalPath();
  ActiveFileSystem::Override fileSystemGuard{std::make_shared<HomedRealFileSystem>(home)};
  std::shared_ptr<FixedSitePhpVersions> php = std::make_shared<FixedSitePhpVersions>(
      QStringList{QStringLiteral("8.1"), QStringLiteral("8.0"), QStringLiteral("7.4")},
      VersionNumber::make(QStringLiteral("8.1.13")));
  std::optional<ActiveSitePhpVersions::Override> phpGuard{std::in_place, php};
};
