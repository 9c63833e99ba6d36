/*
 * Exercises two stores of keyed user settings, one held in memory and one backed by a file. The
 * in-memory test reads stored and registered values through the typed getters, then removes a
 * stored value to uncover the default behind it. The file test writes through one store, lets it
 * go out of scope, and reads the same path through a second store that has no defaults registered.
 */
#include "base/settings/in_memory_user_defaults.h"
#include "base/settings/settings_user_defaults.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(UserDefaultsTest, TypedReadsOfStoredAndRegisteredValues) {
  InMemoryUserDefaults store(QVariantMap{
      {QStringLiteral("flag"), true},
      {QStringLiteral("flagText"), QStringLiteral("YES")},
      {QStringLiteral("offText"), QStringLiteral("false")},
      {QStringLiteral("count"), 7},
      {QStringLiteral("countText"), QStringLiteral("12")},
      {QStringLiteral("name"), QStringLiteral("8.1")},
  });
  // flag is stored as true but registered as false, so a read shows which layer answered; other
  // exists only as a registered value.
  store.registerDefaults({{QStringLiteral("flag"), false}, {QStringLiteral("other"), true}});

  EXPECT_TRUE(store.boolForKey(QStringLiteral("flag")));  // stored wins over registered
  EXPECT_TRUE(store.boolForKey(QStringLiteral("flagText")));
  // A conversion that took non-empty text for true would fail on this value.
  EXPECT_FALSE(store.boolForKey(QStringLiteral("offText")));
  EXPECT_TRUE(store.boolForKey(QStringLiteral("other")));
  EXPECT_FALSE(store.boolForKey(QStringLiteral("absent")));
  EXPECT_EQ(store.integerForKey(QStringLiteral("count")), 7);
  EXPECT_EQ(store.integerForKey(QStringLiteral("countText")), 12);
  // Text that is not a whole number reads as 0, just as an absent key does; stringForKey() or
  // object() tells the two apart.
  EXPECT_EQ(store.integerForKey(QStringLiteral("name")), 0);
  EXPECT_EQ(store.integerForKey(QStringLiteral("absent")), 0);
  EXPECT_EQ(store.stringForKey(QStringLiteral("name")), QStringLiteral("8.1"));
  EXPECT_EQ(store.stringForKey(QStringLiteral("count")), QStringLiteral("7"));
  EXPECT_EQ(store.stringForKey(QStringLiteral("absent")), std::nullopt);
  EXPECT_FALSE(store.object(QStringLiteral("absent")));

  store.remove(QStringLiteral("flag"));
  EXPECT_FALSE(store.boolForKey(QStringLiteral("flag")));  // the registered default shows again
}

TEST(SettingsUserDefaultsTest, WritesSurviveAReopenAndRegisteredDefaultsAreNeverWritten) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("corvane.conf"));
  {
    SettingsUserDefaults store(path);
    store.registerDefaults(
        {{QStringLiteral("times_launched"), 0}, {QStringLiteral("use_dynamic_icon"), true}});
    store.set(QStringLiteral("use_dynamic_icon"), false);
    store.set(QStringLiteral("times_launched"), 4);
    store.set(QStringLiteral("last_global_php_version"), QStringLiteral("8.2"));
    store.set(QStringLiteral("global_hotkey"), QStringLiteral("{\"keyCode\":1}"));
    // This takes away the stored 4 but leaves the registered 0, which must not reach the file
    // either.
    store.remove(QStringLiteral("times_launched"));
    store.synchronize();
  }
  SettingsUserDefaults reopened(path);
  EXPECT_FALSE(reopened.boolForKey(QStringLiteral("use_dynamic_icon")));
  // Asks for the object because integerForKey() would give 0 for an absent key and for a stored 0
  // alike.
  EXPECT_FALSE(reopened.object(QStringLiteral("times_launched")));
  EXPECT_EQ(reopened.stringForKey(QStringLiteral("last_global_php_version")),
            QStringLiteral("8.2"));
  // The quotes and braces of JSON text have to survive the escaping of the file format.
  EXPECT_EQ(reopened.stringForKey(QStringLiteral("global_hotkey")),
            QStringLiteral("{\"keyCode\":1}"));
  reopened.set(QStringLiteral("times_switched_versions"), 5);
  EXPECT_EQ(reopened.integerForKey(QStringLiteral("times_switched_versions")), 5);

  // Searches the raw bytes, so the answer does not depend on how the store reads its own file.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("times_launched"));
}

}  // namespace
