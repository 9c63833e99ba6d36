#pragma once

#include "base/jobs/shared_snapshot.h"
#include "base/settings/custom_prefs.h"
#include "base/settings/preference_name.h"
#include "base/settings/user_defaults.h"

#include <QLatin1String>
#include <QString>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// Keys registered with the defaults that have no PreferenceName: their owners read and write them
// directly in the user defaults (ActiveUserDefaults::shared()).
namespace PreferenceKey {
inline constexpr QLatin1String timesSwitchedVersions{"times_switched_versions"};
inline constexpr QLatin1String timesLaunched{"times_launched"};
inline constexpr QLatin1String didSeeSponsorEncouragement{"did_see_sponsor_encouragement"};
inline constexpr QLatin1String lastGlobalPhpVersion{"last_global_php_version"};
}  // namespace PreferenceKey

using PreferenceValue = std::variant<bool, QString>;
// One entry per cached name: a boolean for a boolean name, the text or nothing for a text name.
using PreferenceCache = std::map<PreferenceName, std::optional<PreferenceValue>>;

// The typed settings over the user defaults, with registered defaults, a cache of the current
// values and the decoded configuration file.
class Preferences {
public:
  // Registers the defaults in `defaults`, marks the first launch (or migrates older settings on a
  // later one) and builds the cache. Does not load the configuration file.
  explicit Preferences(std::shared_ptr<UserDefaults> defaults);

  // The one instance, over ActiveUserDefaults::shared(); its creation also starts loading the
  // configuration file in a background job that nobody waits for.
  static Preferences& shared();

  // The cached names of one type, in the order of the enumeration.
  static const std::vector<PreferenceName>& keysByType(PreferenceType type);

  // The cached boolean of a boolean name; any other name is a programming error and ends the
  // program.
  bool isEnabled(PreferenceName name) const;

  PreferenceCache cachedPreferences() const;
  // The cached text of a text name, or nothing when it is absent.
  std::optional<QString> cachedString(PreferenceName name) const;

  // Stores `value` under the name's key, or removes the key for nothing; writes through to disk
  // and rebuilds the whole cache.
  void update(PreferenceName name, const std::optional<PreferenceValue>& value);

  // Empty until the configuration file has been loaded.
  std::shared_ptr<const CustomPrefs> customPreferences() const;
  // Blocks until the load that shared() started has ended (at once for other instances). Never
  // on the main thread in the program; tests use it so no load outlives their doubles.
  void waitForCustomPreferences() const;

  // The loading of ~/.config/corvane/config.json, in the order it runs. Each blocks on shell
  // commands: background jobs only.
  void loadCustomPreferences();
  void copyOutdatedConfigFile();
  void parseCustomPreferences(const QString& path);

private:
  void handleFirstTimeLaunch();
  void migrateIconPreference();
  void cacheAll();

  std::shared_ptr<UserDefaults> defaults;
  std::shared_future<void> customPreferencesLoading;
  // Replaced whole, never changed in place, so readers on any thread see one consistent snapshot.
  SharedSnapshot<const PreferenceCache> cache;
  SharedSnapshot<const CustomPrefs> custom;
};
