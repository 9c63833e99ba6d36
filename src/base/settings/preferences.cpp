/*
 * Serves the named settings from a UserDefaults store and the user's JSON configuration, each
 * through a snapshot that is replaced as a whole and not edited in place. The constructor prepares
 * the store, fills the cache and publishes empty custom preferences, so readers have something to
 * load from the start. shared() then starts a background job that reads the configuration file,
 * publishes it and hands its exports to the shell. update writes to the store first and rebuilds
 * the cache from it.
 */
#include "base/settings/preferences.h"

#include "base/files/active_file_system.h"
#include "base/files/regular_file.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/process/real_shell.h"
#include "base/process/shell_quote.h"
#include "base/settings/active_user_defaults.h"
#include "base/text/json_decoding.h"

#include <QtGlobal>

namespace {

// The setting of older versions that, when off, meant "no icon".
const QString oldIconKey = QStringLiteral("add_php_to_icon");

QVariantMap registeredDefaults() {
  QVariantMap defaults;
  const auto add = [&defaults](PreferenceName name, const QVariant& value) {
    defaults.insert(preferenceKey(name), value);
  };
  // Every boolean starts as true and the exceptions below overwrite that, so they must come after
  // the loop. wasLaunchedBefore has no type and is therefore not covered; a default of true for it
  // would make a first launch look like a later one.
  for (const PreferenceName name : Preferences::keysByType(PreferenceType::boolean)) {
    add(name, true);
  }
  add(PreferenceName::autoComposerGlobalUpdateAfterSwitch, false);
  add(PreferenceName::fullPhpVersionDynamicIcon, false);
  add(PreferenceName::iconTypeToDisplay, QStringLiteral("php"));
  // These keys belong to no PreferenceName, so cacheAll does not copy them into the cache.
  defaults.insert(PreferenceKey::timesSwitchedVersions, 0);
  defaults.insert(PreferenceKey::timesLaunched, 0);
  defaults.insert(PreferenceKey::didSeeSponsorEncouragement, false);
  defaults.insert(PreferenceKey::lastGlobalPhpVersion, QString());
  return defaults;
}

QString configFolder() {
  return Paths::homePath() + QStringLiteral("/.config/corvane");
}
QString configFile() {
  return configFolder() + QStringLiteral("/config.json");
}
QString outdatedConfigFile() {
  return Paths::homePath() + QStringLiteral("/.corvane.conf.json");
}

// The names redis and mysql give ["redis", "mysql"]; an empty list gives [].
QString quotedList(const QStringList& names) {
  QStringList quoted;
  for (const QString& name : names) {
    quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
  }
  return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

Preferences::Preferences(std::shared_ptr<UserDefaults> store) : defaults(std::move(store)) {
  // Must precede cacheAll: it registers the defaults that the cache reads and may rewrite the icon
  // setting, which would otherwise be cached with its old value.
  handleFirstTimeLaunch();
  cacheAll();
  custom.store(std::make_shared<const CustomPrefs>(CustomPrefs::empty()));
}

Preferences& Preferences::shared() {
  // Never destroyed: the background load may still run while the process ends.
  static Preferences* const instance = [] {
    auto* created = new Preferences(ActiveUserDefaults::shared());
    // Set while the static is still being initialised, so no caller of shared() gets the object
    // before the future is in place. The job may hold the bare pointer because the object is never
    // deleted.
    created->customPreferencesLoading =
        Jobs::run([created] { created->loadCustomPreferences(); }).share();
    return created;
  }();
  return *instance;
}

void Preferences::waitForCustomPreferences() const {
  // The future is valid only for the object made by shared(); for one constructed directly this
  // returns at once. The loading job must not call this, as it would wait for its own end.
  if (customPreferencesLoading.valid()) {
    customPreferencesLoading.wait();
  }
}

// Both lists are built on the first call and keep the enumeration's order. A name without a type
// equals neither wanted type and is left out. A further PreferenceType would need its own list,
// since everything but boolean gets the strings.
const std::vector<PreferenceName>& Preferences::keysByType(PreferenceType type) {
  const auto ofType = [](PreferenceType wanted) {
    std::vector<PreferenceName> names;
    for (const PreferenceName name : allPreferenceNames()) {
      if (preferenceType(name) == wanted) {
        names.push_back(name);
      }
    }
    return names;
  };
  static const std::vector<PreferenceName> booleans = ofType(PreferenceType::boolean);
  static const std::vector<PreferenceName> strings = ofType(PreferenceType::string);
  return type == PreferenceType::boolean ? booleans : strings;
}

bool Preferences::isEnabled(PreferenceName name) const {
  const auto snapshot = cache.load();
  const auto found = snapshot->find(name);
  if (found != snapshot->end() && found->second && std::holds_alternative<bool>(*found->second)) {
    return std::get<bool>(*found->second);
  }
  // Reached for a name that is not cached as a boolean, such as globalHotkey or wasLaunchedBefore.
  // qFatal ends the program, so no value is returned here.
  qFatal("%s is not a valid boolean preference!", qPrintable(preferenceCaseName(name)));
}

// Returns a copy of the whole map, which does not follow later updates.
PreferenceCache Preferences::cachedPreferences() const {
  return *cache.load();
}

std::optional<QString> Preferences::cachedString(PreferenceName name) const {
  const auto snapshot = cache.load();
  const auto found = snapshot->find(name);
  // No value comes back in three cases: the name is not cached, it is cached without a text, or it
  // holds a boolean.
  if (found == snapshot->end() || !found->second ||
      !std::holds_alternative<QString>(*found->second)) {
    return std::nullopt;
  }
  return std::get<QString>(*found->second);
}

// No value means that the key is removed; cacheAll then picks up whatever the store answers for
// it. The whole cache is rebuilt, so changes made to the store by other means show up as well.
void Preferences::update(PreferenceName name, const std::optional<PreferenceValue>& value) {
  const QString key = preferenceKey(name);
  if (!value) {
    defaults->remove(key);
  } else if (std::holds_alternative<bool>(*value)) {
    defaults->set(key, std::get<bool>(*value));
  } else {
    defaults->set(key, std::get<QString>(*value));
  }
  defaults->synchronize();
  cacheAll();
}

// The returned pointer keeps its snapshot alive and unchanged even when a later load publishes
// another.
std::shared_ptr<const CustomPrefs> Preferences::customPreferences() const {
  return custom.load();
}

void Preferences::handleFirstTimeLaunch() {
  defaults->registerDefaults(registeredDefaults());
  const QString launchedBefore = preferenceKey(PreferenceName::wasLaunchedBefore);
  if (defaults->boolForKey(launchedBefore)) {
    migrateIconPreference();
    return;
  }
  Log::info(QStringLiteral("Saving first-time preferences!"));
  defaults->set(launchedBefore, true);
  defaults->synchronize();
}

void Preferences::migrateIconPreference() {
  // Both tests are needed: only an old key that is present and false becomes "none", while a
  // missing key or a stored true leaves the icon setting alone.
  if (!defaults->object(oldIconKey) || defaults->boolForKey(oldIconKey)) {
    return;
  }
  Log::info(QStringLiteral("The preference where the user chose no icon has been migrated over."));
  defaults->set(preferenceKey(PreferenceName::iconTypeToDisplay), QStringLiteral("none"));
  // Without the old key the migration does not run again, so an icon chosen later is not reset to
  // "none" at the next launch.
  defaults->remove(oldIconKey);
}

void Preferences::cacheAll() {
  auto fresh = std::make_shared<PreferenceCache>();
  for (const PreferenceName name : keysByType(PreferenceType::boolean)) {
    fresh->emplace(name, defaults->boolForKey(preferenceKey(name)));
  }
  for (const PreferenceName name : keysByType(PreferenceType::string)) {
    const auto text = defaults->stringForKey(preferenceKey(name));
    // A string setting without a text still gets an entry, one that holds no value.
    fresh->emplace(name, text ? std::optional<PreferenceValue>(*text) : std::nullopt);
  }
  cache.store(std::move(fresh));
}

void Preferences::loadCustomPreferences() {
  // The folder has to exist before copyOutdatedConfigFile runs cp into it.
  ActiveShell::shared()->runQuietly(QStringLiteral("mkdir -p ") + shellQuote(configFolder()));
  copyOutdatedConfigFile();
  const QString path = configFile();
  if (!ActiveFileSystem::shared()->fileExists(path)) {
    Log::info(QStringLiteral("There was no /.config/corvane/config.json file to be loaded."));
    // The custom preferences published earlier stay in place, which after construction are the
    // empty ones.
    return;
  }
  Log::info(QStringLiteral(
      "A custom ~/.config/corvane/config.json file was found. Attempting to parse..."));
  parseCustomPreferences(path);
}

void Preferences::copyOutdatedConfigFile() {
  const auto files = ActiveFileSystem::shared();
  const QString outdated = outdatedConfigFile();
  const QString current = configFile();
  // A current file is never overwritten. cp leaves the outdated file where it is, so this test is
  // what stops the copy from being repeated at each launch.
  if (!files->fileExists(outdated) || files->fileExists(current)) {
    return;
  }
  Log::info(QStringLiteral("An outdated configuration file was found. Moving it..."));
  ActiveShell::shared()->runQuietly(QStringLiteral("cp ") + shellQuote(outdated) +
                                    QLatin1Char(' ') + shellQuote(current));
  // The command's outcome is not reported, so the copy is judged by its result.
  if (files->fileExists(current)) {
    Log::info(QStringLiteral("The configuration file was copied successfully!"));
  } else {
    Log::warning(
        QStringLiteral("The outdated configuration file could not be copied to "
                       "~/.config/corvane/config.json."));
  }
}

namespace {

// A formula name that begins with "-" would reach brew as one of its options ("--all" would make
// "brew services start --all"), so such a name is dropped where the file is read.
void refuseOptionLikeServices(CustomPrefs& decoded) {
  // An absent list stays absent, whereas a list that loses all its names stays present but empty.
  if (!decoded.services) {
    return;
  }
  decoded.services->removeIf([](const QString& name) {
    if (!name.startsWith(QLatin1Char('-'))) {
      return false;
    }
    Log::warning(QStringLiteral("The service \"") + name +
                 QStringLiteral("\" in ~/.config/corvane/config.json was left out: a formula "
                                "name cannot begin with \"-\"."));
    return true;
  });
}

}  // namespace

void Preferences::parseCustomPreferences(const QString& path) {
  CustomPrefs decoded;
  try {
    // Only a regular file within a size a configuration can have: a link to a device would
    // never end.
    const auto bytes = RegularFile::readIfRegular(path, RegularFile::smallFileLimit);
    if (!bytes) {
      // Caught just below, so an unreadable file and a malformed one share the same warning and
      // both leave the published preferences as they were.
      throw JsonDecodeError(QStringLiteral("not a readable regular file"));
    }
    decoded = CustomPrefs::decode(*bytes);
  } catch (const JsonDecodeError&) {
    Log::warning(
        QStringLiteral("The ~/.config/corvane/config.json file seems to be missing or malformed."));
    return;
  }
  // Has to happen before the store, because the published copy is const and readers would
  // otherwise see the refused names.
  refuseOptionLikeServices(decoded);
  custom.store(std::make_shared<const CustomPrefs>(decoded));
  Log::info(QStringLiteral("The ~/.config/corvane/config.json file was successfully parsed."));

  if (decoded.presets && !decoded.presets->isEmpty()) {
    Log::info(QStringLiteral("There are %1 custom presets.").arg(decoded.presets->size()));
  }
  if (decoded.services && !decoded.services->isEmpty()) {
    Log::info(QStringLiteral("There are custom services: ") + quotedList(*decoded.services));
  }
  if (decoded.environmentVariables && !decoded.environmentVariables->isEmpty()) {
    Log::info(QStringLiteral("Configuring the additional exports..."));
    // The in-memory shell has no use for them.
    if (const auto shell = std::dynamic_pointer_cast<RealShell>(ActiveShell::shared())) {
      // Variables A=1 and B=2 become "export A=1&&export B=2", which RealShell evaluates before
      // each command built from now on. A file without variables does not get here and leaves the
      // shell's exports as they are.
      shell->setExports(decoded.environmentExports().join(QStringLiteral("&&")));
    }
  }
}
