/*
 * Tells what kind of project a folder or a Composer package belongs to. Two constant tables hold
 * the knowledge, one from package to type and one from type to marker files, and each lookup walks
 * its table from the top and stops at the first type that matches. The package lookup works on the
 * name alone, and ComposerJson uses it to pick out notable dependencies. The file lookup asks the
 * active file system about each path, so its cost is that of the disk.
 */
#include "valet/project_types.h"

#include "base/files/active_file_system.h"

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Several packages may share a type, but a package should have one row, since a second
// one would not be reached.
const QList<PackageProjectType>& composerPackageProjectTypes() {
  static const QList<PackageProjectType> table = {
      {QStringLiteral("laravel/framework"), QStringLiteral("Laravel")},
      {QStringLiteral("symfony/symfony"), QStringLiteral("Symfony")},
      // symfony/skeleton and its kin require the bundle, never symfony/symfony.
      {QStringLiteral("symfony/framework-bundle"), QStringLiteral("Symfony")},
      {QStringLiteral("laravel/lumen"), QStringLiteral("Lumen")},
      {QStringLiteral("laravel/lumen-framework"), QStringLiteral("Lumen")},
      {QStringLiteral("roots/bedrock"), QStringLiteral("Bedrock")},
      // Bedrock's own composer.json is named roots/bedrock and requires roots/wordpress.
      {QStringLiteral("roots/wordpress"), QStringLiteral("Bedrock")},
      {QStringLiteral("cakephp/app"), QStringLiteral("CakePHP")},
      {QStringLiteral("cakephp/cakephp"), QStringLiteral("CakePHP")},
      {QStringLiteral("craftcms/craft"), QStringLiteral("Craft")},
      {QStringLiteral("craftcms/cms"), QStringLiteral("Craft")},
      {QStringLiteral("drupal/core"), QStringLiteral("Drupal")},
      {QStringLiteral("drupal/core-recommended"), QStringLiteral("Drupal")},
      {QStringLiteral("flarum/core"), QStringLiteral("Flarum")},
      {QStringLiteral("tightenco/jigsaw"), QStringLiteral("Jigsaw")},
      {QStringLiteral("joomla/uri"), QStringLiteral("Joomla")},
      {QStringLiteral("quorvind/katana"), QStringLiteral("Katana")},
      {QStringLiteral("getkirby/cms"), QStringLiteral("Kirby")},
      {QStringLiteral("october/october"), QStringLiteral("OctoberCMS")},
      {QStringLiteral("sculpin/sculpin"), QStringLiteral("Sculpin")},
      {QStringLiteral("statamic/cms"), QStringLiteral("Statamic")},
      {QStringLiteral("brenvastle/wordpress-core"), QStringLiteral("WordPress")},
      {QStringLiteral("zendframework/zendframework"), QStringLiteral("Zend")},
      {QStringLiteral("zendframework/zend-mvc"), QStringLiteral("Zend")},
      {QStringLiteral("typo3/cms-core"), QStringLiteral("Typo3")},
  };
  return table;
}

// The order decides between types: a folder with markers of both Drupal and WordPress is Drupal.
// Each path starts with a slash because it is appended directly to the folder.
const QList<ProjectTypeMarkers>& projectTypeMarkerFiles() {
  // Each marker at the project root and in the document roots Valet's drivers serve, "public"
  // and "web".
  static const QList<ProjectTypeMarkers> table = {
      {QStringLiteral("Drupal"),
       {QStringLiteral("/misc/drupal.js"), QStringLiteral("/core/lib/Drupal.php"),
        QStringLiteral("/web/misc/drupal.js"), QStringLiteral("/web/core/lib/Drupal.php"),
        QStringLiteral("/public/misc/drupal.js"), QStringLiteral("/public/core/lib/Drupal.php")}},
      {QStringLiteral("WordPress"),
       {QStringLiteral("/wp-config.php"), QStringLiteral("/wp-config-sample.php"),
        QStringLiteral("/public/wp-config.php"), QStringLiteral("/public/wp-config-sample.php"),
        QStringLiteral("/web/wp-config.php"), QStringLiteral("/web/wp-config-sample.php")}},
      {QStringLiteral("Typo3"),
       {QStringLiteral("/typo3"), QStringLiteral("/public/typo3"), QStringLiteral("/web/typo3")}},
  };
  return table;
}

std::optional<QString> projectTypeOfPackage(const QString& package) {
  for (const PackageProjectType& entry : composerPackageProjectTypes()) {
    // The whole name has to match, case included: "laravel/framework" gives "Laravel", while
    // "Laravel/Framework" and "laravel/framework-extra" give nothing.
    if (entry.package == package) {
      return entry.projectType;
    }
  }
  return std::nullopt;
}

// Expects the folder without a trailing slash: "/srv/blog" and "/wp-config.php" make
// "/srv/blog/wp-config.php". A marker may be a folder as well as a file, as "/typo3" shows by
// having no extension.
std::optional<QString> detectProjectTypeFromFiles(const QString& folder) {
  const auto fileSystem = ActiveFileSystem::shared();
  for (const ProjectTypeMarkers& type : projectTypeMarkerFiles()) {
    bool found = false;
    for (const QString& marker : type.markerPaths) {
      // Every marker is tested, not only up to the first one present.
      found = fileSystem->pathExists(folder + marker) || found;
    }
    // The types after a match are not probed. A Drupal folder costs the six tests of its own row,
    // a folder that matches nothing costs all fifteen.
    if (found) {
      return type.projectType;
    }
  }
  // No marker was found, which says only that the type is unknown, not that the folder holds no
  // project.
  return std::nullopt;
}
