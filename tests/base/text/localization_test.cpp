/*
 * Checks the lookup of user-visible texts by key, the filling of placeholders and the fallback for
 * a missing key. Most tests use a small local table and a flag that chooses the word Settings over
 * Preferences; PlatformDialect derives that choice from the system version. The last test reads
 * the JSON tables compiled into the program.
 */
#include "base/text/localization.h"
#include "base/log.h"
#include "base/platform_dialect.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOperatingSystemVersion>
#include <QSet>

namespace {

// The first text holds the word twice, so a replacement that stopped after one occurrence would be
// noticed.
const QHash<QString, QString> table = {
    {"prefs.hint", "Open Preferences to change this. Preferences are kept."},
    {"prefs.lower", "preferences stay"},
    {"switch.done", "Switched to PHP %1 from %2."},
};

TEST(LocalizationTest, ReplacesPreferencesOnlyWhereTheDesktopSaysSettings) {
  const Localization settings(table, true);
  const Localization preferences(table, false);
  EXPECT_EQ(settings.text("prefs.hint"), "Open Settings to change this. Settings are kept.");
  EXPECT_EQ(preferences.text("prefs.hint"),
            "Open Preferences to change this. Preferences are kept.");
  // The replacement is case-sensitive, so the lower-case word stays.
  EXPECT_EQ(settings.text("prefs.lower"), "preferences stay");
}

TEST(LocalizationTest, TheSettingsRuleFollowsTheSystem) {
  using OS = QOperatingSystemVersion;
  EXPECT_FALSE(PlatformDialect::preferencesAreCalledSettings(OS(OS::MacOS, 12, 6)));
  EXPECT_FALSE(PlatformDialect::preferencesAreCalledSettings(OS(OS::MacOS, 11)));
  // macOS 13 is where the wording changes; 12.6 above still says Preferences.
  EXPECT_TRUE(PlatformDialect::preferencesAreCalledSettings(OS(OS::MacOS, 13, 0)));
  EXPECT_TRUE(PlatformDialect::preferencesAreCalledSettings(OS(OS::MacOS, 14, 2)));
  // Linux reports no known system type; its desktops say Settings.
  EXPECT_TRUE(PlatformDialect::preferencesAreCalledSettings(OS(OS::Unknown, 6, 1)));
}

TEST(LocalizationTest, FillsPlaceholdersInOnePass) {
  const Localization localization(table, true);
  EXPECT_EQ(localization.text("switch.done", {"8.2", "8.1"}), "Switched to PHP 8.2 from 8.1.");
  // An inserted text is not searched again: the %2 put in for %1 stays, although a second argument
  // is there.
  EXPECT_EQ(localization.text("switch.done", {"%2", "x"}), "Switched to PHP %2 from x.");
  // A number without an argument stays as written, and so does a percent sign without a number.
  EXPECT_EQ(fillPlaceholders("%1 %3 100% %", {"a"}), "a %3 100% %");
  const QStringList ten = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  EXPECT_EQ(fillPlaceholders("%10|%1|%9", ten), "10|1|9");
}

TEST(LocalizationTest, AMissingKeyShowsTheKeyAndWarnsOncePerKey) {
  const Localization localization(table, true);
  // Capturing has to begin before the first lookup, because a repeated lookup of the same key
  // writes nothing.
  testing::internal::CaptureStdout();
  EXPECT_EQ(localization.text("alert.missing.title"), "alert.missing.title");
  EXPECT_EQ(localization.text("alert.missing.title"), "alert.missing.title");
  // The key contains Preferences and the flag is on, yet it comes back unchanged: the replacement
  // is for table texts, not for keys.
  EXPECT_EQ(localization.text("alert.Preferences.other", {"x"}), "alert.Preferences.other");
  const std::string written = testing::internal::GetCapturedStdout();
  EXPECT_EQ(written,
            "[W] The string table has no text for the key \"alert.missing.title\".\n"
            "[W] The string table has no text for the key \"alert.Preferences.other\".\n");
}

TEST(LocalizationTest, TheCompiledInTablesAreFlatTablesOfTextsWithoutRepeatedKeys) {
  const QStringList names = QDir(QStringLiteral(":/strings")).entryList({QStringLiteral("*.json")});
  // Without this check an empty resource folder would pass, as the loop would have nothing to look
  // at.
  ASSERT_FALSE(names.isEmpty());
  // Lives outside the loop because keys have to be unique across the tables, not just within one.
  QSet<QString> seen;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QFile file(QStringLiteral(":/strings/") + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_TRUE(document.isObject()) << error.errorString().toStdString();
    const QJsonObject texts = document.object();
    for (auto entry = texts.begin(); entry != texts.end(); ++entry) {
      SCOPED_TRACE(entry.key().toStdString());
      // A nested object or a number fails here, which keeps the tables flat.
      EXPECT_TRUE(entry.value().isString());
      EXPECT_FALSE(entry.value().toString().isEmpty());
      EXPECT_FALSE(seen.contains(entry.key())) << "repeated in another table";
      seen.insert(entry.key());
    }
  }
  EXPECT_EQ(localized("generic.ok"), "OK");
}

}  // namespace
