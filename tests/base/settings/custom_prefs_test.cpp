/*
 * Checks how the JSON of the custom configuration is decoded into CustomPrefs and its presets, and
 * how a preset is written back. Decoding is all or nothing: unknown keys are skipped and absent or
 * null members stay absent, but one value of the wrong type rejects the whole document with
 * JsonDecodeError. The preset test goes both ways, so toJson and fromJson have to agree on how a
 * missing value is expressed.
 */
#include "base/settings/custom_prefs.h"
#include "base/text/json_decoding.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

namespace {

TEST(CustomPrefsTest, DecodesEveryMemberAndIgnoresOtherKeys) {
  const CustomPrefs prefs = CustomPrefs::decode(R"({
    "scan_apps": ["Zed", "Nova"],
    "services": ["mailpit"],
    "export": {"A": "1", "B": "two words"},
    "presets": [
      {"name": "Legacy", "php": "7.4", "extensions": {"xdebug": false},
       "configuration": {"memory_limit": "512M", "max_execution_time": null}},
      {"name": "Any", "php": null, "extensions": {}, "configuration": {}, "extra": 1}
    ],
    "unknown": {"anything": [1, 2]}
  })");

  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(prefs.scanApps, (QStringList{QStringLiteral("Zed"), QStringLiteral("Nova")}));
  EXPECT_EQ(prefs.services, QStringList{QStringLiteral("mailpit")});
  ASSERT_TRUE(prefs.presets);
  ASSERT_EQ(prefs.presets->size(), 2);
  const Preset& legacy = prefs.presets->at(0);
  EXPECT_EQ(legacy.name, QStringLiteral("Legacy"));
  EXPECT_EQ(legacy.version, QStringLiteral("7.4"));
  EXPECT_EQ(legacy.extensions, (QMap<QString, bool>{{QStringLiteral("xdebug"), false}}));
  // A null ini value keeps its key and is stored as nullopt, so it stays distinct from a setting
  // that is not listed at all.
  EXPECT_EQ(legacy.configuration, (QMap<QString, std::optional<QString>>{
                                      {QStringLiteral("memory_limit"), QStringLiteral("512M")},
                                      {QStringLiteral("max_execution_time"), std::nullopt}}));
  EXPECT_EQ(prefs.presets->at(1).version, std::nullopt);
  // The value is not quoted: B with two words gives export B=two words, which a shell splits at
  // the blank.
  EXPECT_EQ(prefs.environmentExports(),
            (QStringList{QStringLiteral("export A=1"), QStringLiteral("export B=two words")}));
}

TEST(CustomPrefsTest, AbsentAndNullMembersStayAbsent) {
  const CustomPrefs prefs = CustomPrefs::decode(R"({"presets": null, "export": null})");
  EXPECT_EQ(prefs, CustomPrefs());
  EXPECT_TRUE(prefs.environmentExports().isEmpty());
  EXPECT_EQ(CustomPrefs::decode("{}"), CustomPrefs());
}

TEST(CustomPrefsTest, RejectsEverythingThatIsNotTheExpectedShape) {
  // The name only labels a failure; the bytes are what is decoded. \xe9 opens a longer UTF-8
  // sequence that the quote then breaks off, and \xc0\xaf spells the slash, 0x2F, in two bytes
  // where one is required.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty file", ""},
      {"not JSON", "scan_apps = Zed"},
      {"truncated", R"({"scan_apps": ["Zed")"},
      {"not UTF-8", "{\"scan_apps\": [\"Caf\xe9\"]}"},
      {"an overlong UTF-8 slash", "{\"scan_apps\": [\"a\xc0\xaf\"]}"},
      {"top level array", "[]"},
      {"text where an array belongs", R"({"scan_apps": "Zed"})"},
      {"number in the services", R"({"services": ["nginx", 1]})"},
      {"export value not text", R"({"export": {"A": 1}})"},
      {"export as a list", R"({"export": ["A=1"]})"},
      {"preset without extensions", R"({"presets": [{"name": "P", "configuration": {}}]})"},
      {"preset without a name", R"({"presets": [{"extensions": {}, "configuration": {}}]})"},
      {"preset version not text", R"({"presets": [{"name": "P", "php": 8.1, "extensions": {},
                                    "configuration": {}}]})"},
      {"extension state not boolean", R"({"presets": [{"name": "P", "extensions": {"x": 1},
                                        "configuration": {}}]})"},
      {"ini value not text", R"({"presets": [{"name": "P", "extensions": {},
                                "configuration": {"memory_limit": 512}}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(CustomPrefs::decode(c.bytes), JsonDecodeError);
  }
}

TEST(PresetTest, WritesVersionOnlyWhenPresentAndReadsBackEqual) {
  Preset preset{QStringLiteral("Fast"),
                std::nullopt,
                {{QStringLiteral("opcache"), true}},
                {{QStringLiteral("memory_limit"), std::nullopt}}};
  // A missing version leaves its key out, whereas an ini value of nullopt is written as JSON null.
  // Leaving that key out too would lose the entry, and the preset read back would not be equal.
  const QJsonObject written = preset.toJson();
  EXPECT_FALSE(written.contains(QStringLiteral("php")));
  EXPECT_TRUE(written.value(QStringLiteral("configuration"))
                  .toObject()
                  .value(QStringLiteral("memory_limit"))
                  .isNull());
  EXPECT_EQ(Preset::fromJson(written), preset);

  preset.version = QStringLiteral("8.3");
  EXPECT_EQ(Preset::fromJson(preset.toJson()), preset);
  // The object in written was made before the version was set, so it still reads back without one.
  EXPECT_NE(Preset::fromJson(written), preset);
}

}  // namespace
