/*
 * Creates Preferences on an in-memory store and checks what ends up in the cache and what in the
 * store. The constructor registers defaults, then either marks a first launch or, if the mark is
 * there, migrates the old icon setting; after that the values are read into the cache. Reads go to
 * the cache, while an update writes to the store, synchronizes it and rebuilds the cache, so the
 * two have to agree afterwards. Because launches are told apart only by the stored mark, a test
 * simulates the next launch by creating a second object on the same store.
 */
#include "base/settings/preferences.h"
#include "base/log.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"

#include "support/captured_log.h"

#include <gtest/gtest.h>

namespace {

using enum PreferenceName;

const QString launchedBefore = QStringLiteral("launched_before");
const QString oldIconKey = QStringLiteral("add_php_to_icon");
const QString iconType = QStringLiteral("icon_type_to_display");

TEST(PreferencesTest, FirstLaunchReadsEveryRegisteredDefaultAndMarksTheLaunch) {
  // There is no launch mark, which makes this a first launch. The old setting is off and would be
  // migrated on a later launch, so it shows that the first one leaves it alone.
  auto store = std::make_shared<InMemoryUserDefaults>(QVariantMap{{oldIconKey, false}});
  CapturedLog log;
  const Preferences preferences(store);
  const QString printed = log.qText();

  EXPECT_TRUE(printed.contains(QStringLiteral("Saving first-time preferences!\n")));
  EXPECT_FALSE(printed.contains(QStringLiteral("migrated")));
  // The registered defaults stay in memory: only the launch mark was written.
  EXPECT_EQ(store->storedValues(), (QVariantMap{{oldIconKey, false}, {launchedBefore, true}}));
  EXPECT_EQ(store->synchronizeCount(), 1);

  PreferenceCache expected;
  // Booleans are on by default except for the two set to false below. A new boolean preference
  // that defaults to off needs its own line there.
  for (const PreferenceName name : Preferences::keysByType(PreferenceType::boolean)) {
    expected[name] = true;
  }
  expected[autoComposerGlobalUpdateAfterSwitch] = false;
  expected[fullPhpVersionDynamicIcon] = false;
  // A preference without a value still has its entry in the cache, holding nullopt. Leaving the
  // entry out would make the comparison fail.
  expected[globalHotkey] = std::nullopt;
  expected[iconTypeToDisplay] = QStringLiteral("php");
  EXPECT_EQ(preferences.cachedPreferences(), expected);
  EXPECT_EQ(preferences.cachedString(iconTypeToDisplay), QStringLiteral("php"));

  // These values are asked of the store itself, since they are not part of the cache compared
  // above.
  EXPECT_EQ(store->integerForKey(PreferenceKey::timesSwitchedVersions), 0);
  EXPECT_EQ(store->integerForKey(PreferenceKey::timesLaunched), 0);
  EXPECT_FALSE(store->boolForKey(PreferenceKey::didSeeSponsorEncouragement));
  EXPECT_EQ(store->stringForKey(PreferenceKey::lastGlobalPhpVersion), QString());

  // The old icon setting waits for the next launch.
  CapturedLog nextLog;
  // The store now holds the launch mark, so the same data takes the path of a later launch: the
  // icon type becomes none and the old key is removed.
  const Preferences nextLaunch(store);
  EXPECT_TRUE(nextLog.qText().contains(
      QStringLiteral("The preference where the user chose no icon has been migrated over.")));
  EXPECT_EQ(nextLaunch.cachedString(iconTypeToDisplay), QStringLiteral("none"));
  EXPECT_FALSE(store->object(oldIconKey));
}

TEST(PreferencesTest, LaterLaunchMigratesOnlyAnOldIconSettingThatIsOff) {
  // Only an old setting that is off is migrated, and it then replaces an icon type that is already
  // stored: the text "false" with php gives none. A setting that is on keeps both its key and the
  // chosen icon type. In the last case the key was not there to begin with, so it does not remain
  // either.
  const struct {
    const char* name;
    std::optional<QVariant> oldIcon;
    std::optional<QVariant> storedIconType;
    QString expectedIconType;
    bool oldKeyRemains;
  } cases[] = {
      {"off", false, std::nullopt, QStringLiteral("none"), false},
      {"off as the file backend's text", QStringLiteral("false"), QStringLiteral("php"),
       QStringLiteral("none"), false},
      {"on", true, QStringLiteral("php"), QStringLiteral("php"), true},
      {"on, icon type already chosen", true, QStringLiteral("elephant"), QStringLiteral("elephant"),
       true},
      {"absent", std::nullopt, std::nullopt, QStringLiteral("php"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QVariantMap stored{{launchedBefore, true}};
    // Absent keys are left out of the map, because a stored empty value would not be the same as
    // no value.
    if (c.oldIcon) {
      stored.insert(oldIconKey, *c.oldIcon);
    }
    if (c.storedIconType) {
      stored.insert(iconType, *c.storedIconType);
    }
    auto store = std::make_shared<InMemoryUserDefaults>(stored);
    CapturedLog log;
    const Preferences preferences(store);
    const QString printed = log.qText();

    EXPECT_FALSE(printed.contains(QStringLiteral("Saving first-time preferences!")));
    // The value none occurs only in the cases that migrate, so it also tells when the message has
    // to appear.
    EXPECT_EQ(printed.contains(QStringLiteral("migrated over")),
              c.expectedIconType == QLatin1String("none"));
    EXPECT_EQ(preferences.cachedString(iconTypeToDisplay), c.expectedIconType);
    EXPECT_EQ(store->object(oldIconKey).has_value(), c.oldKeyRemains);
  }
}

TEST(PreferencesTest, StoredValuesWinOverTheDefaults) {
  auto store = std::make_shared<InMemoryUserDefaults>(QVariantMap{
      {launchedBefore, true},
      {QStringLiteral("use_dynamic_icon"), false},
      {QStringLiteral("auto_composer_global_update_after_switch"), QStringLiteral("true")},
      {QStringLiteral("global_hotkey"), QStringLiteral("{\"keyCode\":1}")},
  });
  const Preferences preferences(store);
  EXPECT_FALSE(preferences.isEnabled(shouldDisplayDynamicIcon));
  // The store holds the text "true" here, which has to count as a boolean just like a real one.
  EXPECT_TRUE(preferences.isEnabled(autoComposerGlobalUpdateAfterSwitch));
  // Not stored above, so this is the registered default.
  EXPECT_TRUE(preferences.isEnabled(displayMisc));
  EXPECT_EQ(preferences.cachedString(globalHotkey), QStringLiteral("{\"keyCode\":1}"));
  // There are 26 preference names, and the launch mark is the one that is not cached.
  EXPECT_EQ(preferences.cachedPreferences().size(), 25U);
  EXPECT_FALSE(preferences.cachedPreferences().contains(wasLaunchedBefore));
}

TEST(PreferencesTest, UpdateWritesThroughAndRebuildsTheCache) {
  auto store = std::make_shared<InMemoryUserDefaults>();
  Preferences preferences(store);
  // Creating the object on an empty store already synchronizes once for the launch mark, so the
  // test counts from here.
  const int synchronizedBefore = store->synchronizeCount();

  preferences.update(warnAboutNonStandardTLD, false);
  EXPECT_FALSE(preferences.isEnabled(warnAboutNonStandardTLD));
  // Asks the store directly, since a correct cache alone would not prove that the value was
  // written.
  EXPECT_EQ(store->object(QStringLiteral("warn_about_non_standard_tld")), QVariant(false));
  EXPECT_EQ(store->synchronizeCount(), synchronizedBefore + 1);

  preferences.update(iconTypeToDisplay, QStringLiteral("none"));
  preferences.update(globalHotkey, QStringLiteral("{}"));
  EXPECT_EQ(preferences.cachedString(iconTypeToDisplay), QStringLiteral("none"));
  EXPECT_EQ(preferences.cachedString(globalHotkey), QStringLiteral("{}"));
}

TEST(PreferencesTest, UpdateWithNothingRemovesTheKey) {
  auto store = std::make_shared<InMemoryUserDefaults>();
  Preferences preferences(store);
  preferences.update(warnAboutNonStandardTLD, false);
  preferences.update(globalHotkey, QStringLiteral("{}"));

  // Both keys are stored at this point, so their absence below is the work of these two calls.
  preferences.update(warnAboutNonStandardTLD, std::nullopt);
  preferences.update(globalHotkey, std::nullopt);

  EXPECT_FALSE(store->storedValues().contains(QStringLiteral("warn_about_non_standard_tld")));
  EXPECT_FALSE(store->storedValues().contains(QStringLiteral("global_hotkey")));
  EXPECT_TRUE(preferences.isEnabled(warnAboutNonStandardTLD));  // the registered default again
  const PreferenceCache cache = preferences.cachedPreferences();
  // The key is gone from the store but keeps its entry in the cache. The check comes first because
  // at() needs the entry to exist.
  ASSERT_TRUE(cache.contains(globalHotkey));
  EXPECT_EQ(cache.at(globalHotkey), std::nullopt);
}

TEST(PreferencesTest, TheConfigurationFileIsEmptyRightAfterCreation) {
  const Preferences preferences(std::make_shared<InMemoryUserDefaults>());
  EXPECT_EQ(*preferences.customPreferences(), CustomPrefs::empty());
  // The list of presets is there and has no elements, so it can be read before a configuration
  // file has been loaded.
  ASSERT_TRUE(preferences.customPreferences()->presets);
  EXPECT_TRUE(preferences.customPreferences()->presets->isEmpty());
}

TEST(PreferencesDeathTest, IsEnabledOnANameThatIsNoBooleanStopsTheProgram) {
  // In this style the child process runs the test binary afresh up to the failing statement,
  // instead of going on from a fork, which is unreliable once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Preferences preferences(std::make_shared<InMemoryUserDefaults>());
  // The hotkey is a text preference. Asking for it as a boolean is a programming error that ends
  // the process with the name of the case in the message, and not a false that could go unnoticed.
  EXPECT_DEATH(preferences.isEnabled(globalHotkey),
               "globalHotkey is not a valid boolean preference!");
  EXPECT_DEATH(preferences.isEnabled(wasLaunchedBefore),
               "wasLaunchedBefore is not a valid boolean preference!");
}

TEST(PreferenceNameTest, KeysAreTheStoredNames) {
  // Adding a preference changes this count and the size of the cache tested above.
  EXPECT_EQ(allPreferenceNames().size(), 26U);
  // Keys do not follow from the case names: this one is not in snake case, and the next ends in
  // _restart. Values are stored under them, so a changed key would no longer find what users have
  // saved.
  EXPECT_EQ(preferenceKey(automaticBackgroundUpdateCheck), QStringLiteral("backgroundUpdateCheck"));
  EXPECT_EQ(preferenceKey(notifyAboutServices), QStringLiteral("notify_about_services_restart"));
  EXPECT_EQ(preferenceKey(displayMisc), QStringLiteral("display_misc"));
  EXPECT_EQ(preferenceCaseName(warnAboutNonStandardTLD), QStringLiteral("warnAboutNonStandardTLD"));
}

TEST(ActiveUserDefaultsTest, ATestCanPutItsOwnStoreInPlace) {
  auto store = std::make_shared<InMemoryUserDefaults>();
  const ActiveUserDefaults::Override guard(store);
  // Written through the shared access point and read from the store itself, which shows that both
  // are the same object while the guard is in scope.
  ActiveUserDefaults::shared()->set(PreferenceKey::timesLaunched, 3);
  EXPECT_EQ(store->integerForKey(PreferenceKey::timesLaunched), 3);
}

}  // namespace
