/*
 * Runs a table of settings through IconState::choose() and compares the state it picks, then
 * checks that statusIcon() can make an icon from it. Each row sets the inputs so that one rule
 * decides the outcome.
 */
#include "menu/icon_state.h"
#include "menu/status_icon_source.h"

#include <gtest/gtest.h>

namespace {

struct IconCase {
  const char* name;
  bool busy;
  bool dynamicIcon;
  bool fullVersion;
  const char* version;  // null for none
  const char* iconType;
  IconState expected;
};

// Makes GoogleTest print the row's name instead of the struct's bytes.
void PrintTo(const IconCase& iconCase, std::ostream* out) {
  *out << iconCase.name;
}

class IconChoice : public testing::TestWithParam<IconCase> {};

TEST_P(IconChoice, TheFirstRuleThatAppliesWins) {
  const IconCase& c = GetParam();
  // A null pointer must become an empty optional before any conversion, as it stands for having no
  // version.
  const auto version =
      c.version ? std::optional(VersionNumber::make(QString::fromLatin1(c.version))) : std::nullopt;
  const IconState state = IconState::choose(c.busy, c.dynamicIcon, c.fullVersion, version,
                                            QString::fromLatin1(c.iconType));
  EXPECT_EQ(state, c.expected);
  // Runs for the unknown type "mammoth" as well, so that one must also give a drawable icon.
  EXPECT_FALSE(statusIcon(state).isNull());
}

using Kind = IconState::Kind;

INSTANTIATE_TEST_SUITE_P(
    Rules, IconChoice,
    testing::Values(
        IconCase{
            "busyWinsOverEverything", true, false, true, "8.1.2", "none", {Kind::busy, {}, {}}},
        IconCase{"dynamicOff", false, false, true, "8.1.2", "php", {Kind::staticIcon, {}, {}}},
        IconCase{"noVersion", false, true, false, nullptr, "php", {Kind::staticIcon, {}, {}}},
        IconCase{
            "majorMinor", false, true, false, "8.1.2", "php", {Kind::textWithLogo, "8.1", "php"}},
        IconCase{"fullVersionWithoutPatch",
                 false,
                 true,
                 true,
                 "8.1",
                 "elephant",
                 {Kind::textWithLogo, "8.1.0", "elephant"}},
        IconCase{"textAlone", false, true, false, "8.3.4", "none", {Kind::text, "8.3", "none"}},
        IconCase{"unknownTypeGoesToTheLogoDrawing",
                 false,
                 true,
                 false,
                 "8.3.4",
                 "mammoth",
                 {Kind::textWithLogo, "8.3", "mammoth"}}),
    [](const testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

}  // namespace
