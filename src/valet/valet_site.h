#pragma once

#include "valet/php_version_source.h"
#include "valet/valet_listable.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class PhpInstallation;

// One site Valet serves: a folder in one of the configured paths (parked) or a symbolic link
// there to a folder elsewhere (linked). Made from the disk, it works out its HTTPS state, its
// isolation, the PHP its project asks for and where that came from, whether the serving PHP
// satisfies it, and the kind of project it is.
//
// The scan publishes sites as immutable objects that several threads read. Whoever changes a
// site (the Valet operations) works on a copy and puts the copy in place of the original.
class ValetSite : public ValetListable {
public:
  ValetSite(QString name, QString tld, QString absolutePath, std::optional<QString> aliasPath,
            bool makeDeterminations);

  // A copy of the same kind, for the Valet operations to change and publish.
  virtual std::shared_ptr<ValetSite> clone() const { return std::make_shared<ValetSite>(*this); }

  // The entry's name in the scanned folder: the folder's or the link's.
  QString name;
  // The folder served; for a link, its destination.
  QString absolutePath;
  QString tld;
  // The installation Valet isolates the site on; null when it is not isolated.
  std::shared_ptr<const PhpInstallation> isolatedPhpVersion;
  // The link's own path, for a site found as a symbolic link.
  std::optional<QString> aliasPath;
  bool secured = false;
  // The project type's display name.
  std::optional<QString> driver;
  bool driverDeterminedByComposer = false;
  // The composer.json "require" entries for "php" and for packages that name a project type.
  QMap<QString, QString> notableComposerDependencies;
  // A Composer constraint or a version; "???" when none is known.
  QString preferredPhpVersion = QStringLiteral("???");
  bool isCompatibleWithPreferredPhpVersion = false;
  PhpVersionSource preferredPhpVersionSource = PhpVersionSource::unknown;

  // absolutePath with a leading home folder written as "~".
  const QString& absolutePathRelative() const { return relativePath; }

  // Each looks at the disk and updates its own fields; they block, so they run in background
  // jobs.
  virtual void determineIsolated();
  virtual void determineSecured();
  virtual void determineComposerPhpVersion();
  virtual void determineValetPhpFileInfo();
  // Throws FileSystemError when a ".valetphprc" cannot be read.
  virtual void parseValetPhpFile(const QString& path, PhpVersionSource source);
  virtual void evaluateCompatibility();
  // The major.minor of the isolated version, else of the linked PHP; "???" while neither is known.
  virtual QString servingPhpVersion() const;
  // "https://" when secured, else "http://", then name "." and the configured top-level domain;
  // nothing when that is no valid address or no configuration is loaded.
  virtual std::optional<QUrl> makeUrl() const;

  QString getListableName() const override { return name; }
  bool getListableSecured() const override { return secured; }
  QString getListableAbsolutePath() const override { return absolutePath; }
  QString getListablePhpVersionTarget() const override { return servingPhpVersion(); }
  QString getListableKind() const override;
  // Sites without a type sort after all others.
  QString getListableType() const override { return driver.value_or(QStringLiteral("ZZZ")); }
  std::optional<QUrl> getListableUrl() const override { return makeUrl(); }

private:
  void determineDriver();

  QString relativePath;
};
