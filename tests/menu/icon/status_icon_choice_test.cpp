/*
 * Checks, row by row, which menu bar icon a given state leads to. Each row of the table is turned
 * into a StatusIconState, passed to StatusIconChoice::decide, and the kind and text that come back
 * are compared with the row. The same state then goes through statusIcon, so a row covers the
 * drawing as well as the decision. The rows share no state and may run in any order.
 */
#include "menu/icon/status_icon_choice.h"
#include "menu/icon/menu_bar_icon.h"

#include <gtest/gtest.h>

namespace {

// The fields up to iconType are the input, while kind and text are what decide() must answer. The
// rows name their fields, and designated initialisers must follow the order of declaration, so
// moving a field here means moving it in each row.
struct IconCase {
  const char* name;
  bool busy;
  bool dynamicIcon;
  bool fullVersion;
  const char* version;  // null for none
  const char* iconType;
  StatusIconChoice::Kind kind;
  const char* text;
};

// GoogleTest finds this through the namespace of IconCase, so the two must stay together. A
// failure then shows the row's name instead of its raw bytes.
void PrintTo(const IconCase& iconCase, std::ostream* out) {
  *out << iconCase.name;
}

class IconChoice : public testing::TestWithParam<IconCase> {};

TEST_P(IconChoice, TheFirstRuleThatAppliesWins) {
  const IconCase& c = GetParam();
  StatusIconState state;
  state.busy = c.busy;
  state.dynamicIcon = c.dynamicIcon;
  state.fullVersion = c.fullVersion;
  state.iconType = QString::fromLatin1(c.iconType);
  // A null version leaves state.version as StatusIconState sets it up, which is how the noVersion
  // row reaches the static image although its dynamic icon is on.
  if (c.version) {
    state.version = VersionNumber::make(QString::fromLatin1(c.version));
  }
  const StatusIconChoice choice = StatusIconChoice::decide(state);
  EXPECT_EQ(choice.kind, c.kind);
  EXPECT_EQ(choice.text, QString::fromLatin1(c.text));
  // Rows of other kinds say nothing about the icon type of the choice, so it is compared only
  // where a logo is drawn beside the text.
  if (c.kind == StatusIconChoice::Kind::textWithLogo) {
    EXPECT_EQ(choice.iconType, state.iconType);
  }
  // Drawing must give an image for each row, including the one whose type "mammoth" names no known
  // logo.
  EXPECT_FALSE(statusIcon(state).isNull());
}

using Kind = StatusIconChoice::Kind;

// The rows overlap on purpose to pin the order of the rules. The busy row also has its dynamic
// icon off, so it would be a static image if busy were not asked first. Version 8.1.2 gives "8.1"
// when fullVersion is off, and 8.1 gives "8.1.0" when it is on, the absent patch counting as 0.
INSTANTIATE_TEST_SUITE_P(Rules, IconChoice,
                         testing::Values(IconCase{.name = "busyWinsOverEverything",
                                                  .busy = true,
                                                  .dynamicIcon = false,
                                                  .fullVersion = true,
                                                  .version = "8.1.2",
                                                  .iconType = "none",
                                                  .kind = Kind::busyImage,
                                                  .text = ""},
                                         IconCase{.name = "dynamicOff",
                                                  .busy = false,
                                                  .dynamicIcon = false,
                                                  .fullVersion = true,
                                                  .version = "8.1.2",
                                                  .iconType = "php",
                                                  .kind = Kind::staticImage,
                                                  .text = ""},
                                         IconCase{.name = "noVersion",
                                                  .busy = false,
                                                  .dynamicIcon = true,
                                                  .fullVersion = false,
                                                  .version = nullptr,
                                                  .iconType = "php",
                                                  .kind = Kind::staticImage,
                                                  .text = ""},
                                         IconCase{.name = "majorMinor",
                                                  .busy = false,
                                                  .dynamicIcon = true,
                                                  .fullVersion = false,
                                                  .version = "8.1.2",
                                                  .iconType = "php",
                                                  .kind = Kind::textWithLogo,
                                                  .text = "8.1"},
                                         IconCase{.name = "fullVersionWithoutPatch",
                                                  .busy = false,
                                                  .dynamicIcon = true,
                                                  .fullVersion = true,
                                                  .version = "8.1",
                                                  .iconType = "elephant",
                                                  .kind = Kind::textWithLogo,
                                                  .text = "8.1.0"},
                                         IconCase{.name = "textAlone",
                                                  .busy = false,
                                                  .dynamicIcon = true,
                                                  .fullVersion = false,
                                                  .version = "8.3.4",
                                                  .iconType = "none",
                                                  .kind = Kind::text,
                                                  .text = "8.3"},
                                         IconCase{.name = "unknownTypeGoesToTheLogoDrawing",
                                                  .busy = false,
                                                  .dynamicIcon = true,
                                                  .fullVersion = false,
                                                  .version = "8.3.4",
                                                  .iconType = "mammoth",
                                                  .kind = Kind::textWithLogo,
                                                  .text = "8.3"}),
                         [](const testing::TestParamInfo<IconCase>& info) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
