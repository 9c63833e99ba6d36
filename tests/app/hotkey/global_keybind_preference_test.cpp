/*
 * Covers the record in which a global shortcut is stored: reading it from JSON, writing it back,
 * and turning it into display text. fromJson() yields a value for a complete, well-typed record
 * and nothing otherwise, so callers need just one test for failure. Most decoding cases are small
 * edits of one valid record, which ties a rejection to the edited part.
 */
#include "app/hotkey/global_keybind_preference.h"

#include <gtest/gtest.h>

namespace {

// Control and command with the P key, as the preferences window records it.
const char* const recorded =
    R"({"function":false,"control":true,"command":true,"shift":false,"option":false,)"
    R"("capsLock":false,"carbonFlags":4352,"characters":"p","keyCode":35})";

TEST(GlobalKeybindPreferenceTest, ReadsTheRecordedShortcut) {
  const auto preference = GlobalKeybindPreference::fromJson(QString::fromUtf8(recorded));
  ASSERT_TRUE(preference);
  // The values follow the order of the JSON fields: function, control, command, shift, option,
  // capsLock, then flags, characters and key code. 0x1100 is the stored 4352, control (0x1000)
  // plus command (0x100).
  EXPECT_EQ(*preference, (GlobalKeybindPreference{false, true, true, false, false, false, 0x1100,
                                                  QStringLiteral("p"), 35}));
  // The stored character is a small p; the description shows it as a capital.
  EXPECT_EQ(preference->description(), QString::fromUtf8("\u2303\u2318P"));
}

struct DecodeCase {
  const char* name;
  QString text;
  bool readable;
};

// Replaces each occurrence, so the searched text must occur once in the record. ":35" does, since
// ":4352" does not contain it. If nothing matched, the record would stay valid and a case
// expecting a refusal would fail.
QString replaced(const char* from, const char* to) {
  return QString::fromUtf8(recorded).replace(QString::fromUtf8(from), QString::fromUtf8(to));
}

TEST(GlobalKeybindPreferenceTest, DecodesOnlyWellFormedRecords) {
  const DecodeCase cases[] = {
      {"keys in another order",
       QStringLiteral(R"({"keyCode":35,"carbonFlags":4352,"capsLock":false,"option":false,)"
                      R"("shift":false,"command":true,"control":true,"function":false})"),
       true},
      {"without characters", replaced(R"("characters":"p",)", ""), true},
      {"characters null", replaced(R"("p")", "null"), true},
      {"an extra key", replaced("{", R"({"extra":[1,2],)"), true},
      {"the largest key code", replaced(":35", ":4294967295"), true},
      {"a whole number with an exponent", replaced(":35", ":3.5e1"), true},
      {"keyCode missing", replaced(R"(,"keyCode":35)", ""), false},
      {"function missing", replaced(R"("function":false,)", ""), false},
      {"carbonFlags missing", replaced(R"("carbonFlags":4352,)", ""), false},
      {"keyCode as text", replaced(":35", R"(:"35")"), false},
      {"control as a number", replaced(R"("control":true)", R"("control":1)"), false},
      {"shift null", replaced(R"("shift":false)", R"("shift":null)"), false},
      {"characters as a number", replaced(R"("p")", "112"), false},
      {"negative keyCode", replaced(":35", ":-1"), false},
      {"keyCode past 32 bits", replaced(":35", ":4294967296"), false},
      {"carbonFlags far past 32 bits", replaced(":4352", ":1e300"), false},
      {"fractional keyCode", replaced(":35", ":35.5"), false},
      {"not JSON", QStringLiteral("control+P"), false},
      {"trailing text", QString::fromUtf8(recorded) + QStringLiteral("x"), false},
      {"an array", QStringLiteral("[") + QString::fromUtf8(recorded) + QStringLiteral("]"), false},
      {"empty text", QString(), false},
      {"a bare number", QStringLiteral("35"), false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(GlobalKeybindPreference::fromJson(each.text).has_value(), each.readable)
        << each.text.toStdString();
  }
  // Missing text is accepted as input and gives the same empty result as unreadable text.
  EXPECT_EQ(GlobalKeybindPreference::fromJson(std::nullopt), std::nullopt);
}

TEST(GlobalKeybindPreferenceTest, WritesCompactJsonThatReadsBack) {
  GlobalKeybindPreference preference{
      false, true, false, false, true, false, 0x1800, QStringLiteral("p"), 35};
  // The comparison is made on the decoded value, so the order in which the keys are written does
  // not matter here.
  EXPECT_EQ(GlobalKeybindPreference::fromJson(preference.toJson()), preference);
  EXPECT_FALSE(preference.toJson().contains(QLatin1Char(' ')));
  EXPECT_FALSE(preference.toJson().contains(QLatin1Char('\n')));
  // The flags are written in decimal: 0x1800 becomes 6144.
  EXPECT_TRUE(preference.toJson().contains(QStringLiteral(R"("carbonFlags":6144)")));

  preference.characters.reset();
  // An unset value leaves the key out instead of writing null, although the reader accepts both.
  EXPECT_FALSE(preference.toJson().contains(QStringLiteral("characters")));
  EXPECT_EQ(GlobalKeybindPreference::fromJson(preference.toJson()), preference);
}

// The order is Fn, control, option, command, shift, caps lock, then the character.
// CarbonModifiers::description() differs in placing shift before command, so the two texts are not
// interchangeable. The letter comes from the stored characters and not from the key code: code 35
// without characters shows modifiers alone.
TEST(GlobalKeybindPreferenceTest, DescriptionPutsCommandBeforeShift) {
  const struct {
    const char* name;
    GlobalKeybindPreference preference;
    const char* text;
  } cases[] = {
      {"command and shift",
       {false, false, true, true, false, false, 0x300, QStringLiteral("p"), 35},
       "\u2318\u21E7P"},
      {"every flag",
       {true, true, true, true, true, true, 0x1B00, QStringLiteral("\u00e9"), 0},
       "Fn\u2303\u2325\u2318\u21E7\u21EA\u00c9"},
      {"caps lock on",
       {false, true, false, false, true, true, 0x1800, QStringLiteral("p"), 35},
       "\u2303\u2325\u21EAP"},
      {"no characters",
       {false, true, false, false, true, false, 0x1800, std::nullopt, 35},
       "\u2303\u2325"},
      {"nothing", {}, ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(each.preference.description(), QString::fromUtf8(each.text));
  }
}

}  // namespace
