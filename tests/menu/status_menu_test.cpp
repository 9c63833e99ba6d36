/*
 * Renders the menu that StatusMenu::populate builds from a MenuState as plain text, so that one
 * string comparison covers order, titles, keys, actions and submenus together. The first group of
 * cases changes an idle state and compares the result with a stored text file. The second switches
 * off one display setting at a time and expects the idle text with one block cut out. The single
 * tests at the end cover rules that need a particular combination of state or a look at the items
 * themselves.
 */
#include "menu/status_menu.h"
#include "menu_outline.h"
#include "menu_states.h"
#include "support/fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

using menu_outline::keyLocalizer;
using menu_outline::outline;

// Titles come out as localization keys with their arguments, as in mi_fix_my_valet(8.2), so the
// expected texts do not depend on the wording or language of the translations.
QString layout(const MenuState& state) {
  return outline(StatusMenu::populate(state, keyLocalizer()));
}

// The name serves twice, as the suffix of the test's name and as the fixture's file name. It must
// therefore be unique in the suite and hold only letters, digits and underscores, which is what
// GoogleTest accepts.
struct LayoutCase {
  const char* name;
  // Edits the idle state in place, so a case spells out only what differs from idle.
  std::function<void(MenuState&)> change;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& layoutCase, std::ostream* out) {
  *out << layoutCase.name;
}

class StatusMenuLayout : public testing::TestWithParam<LayoutCase> {};

// Set CORVANE_UPDATE_FIXTURES to write the outlines as the fixtures, for review in the diff.
TEST_P(StatusMenuLayout, MatchesItsOutline) {
  MenuState state = menu_states::idle();
  GetParam().change(state);
  const QString actual = layout(state);
  const QString path =
      QStringLiteral("menu/") + QString::fromLatin1(GetParam().name) + QStringLiteral(".txt");
  // Only the presence of the variable counts, so even an empty value turns writing on.
  if (qEnvironmentVariableIsSet("CORVANE_UPDATE_FIXTURES")) {
    // WriteOnly truncates, so a shorter outline leaves no tail of the old one. The file is closed
    // at the end of this block, which puts the text on disk before the comparison below reads a
    // fixture.
    QFile file(QStringLiteral(CORVANE_FIXTURES_DIR "/") + path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(actual.toUtf8());
  }
  // Compared as std::string because GoogleTest prints those readably and shows a line-by-line diff
  // when multi-line texts differ.
  EXPECT_EQ(actual.toStdString(), QString::fromUtf8(readFixture(path)).toStdString());
}

// Unset and empty are separate cases where the state tells them apart: xdebugModes is reset in
// xdebug_absent but is an empty list in xdebug_off. The lambda at the end makes names such as
// Fixtures/StatusMenuLayout.MatchesItsOutline/idle, so a case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, StatusMenuLayout,
    testing::Values(
        LayoutCase{"idle", [](MenuState&) {}},
        LayoutCase{"idle_full_versions",
                   [](MenuState& state) { state.fullPhpVersionDynamicIcon = true; }},
        LayoutCase{"unsupported_versions",
                   [](MenuState& state) {
                     state.incompatibleVersions = {QStringLiteral("7.0"), QStringLiteral("5.6")};
                   }},
        LayoutCase{"busy", [](MenuState& state) { state.busy = true; }},
        LayoutCase{"broken", [](MenuState& state) { state.hasErrorState = true; }},
        LayoutCase{"presets_with_revert",
                   [](MenuState& state) {
                     // Preset entries have HTML titles, so the tags in the first name make the
                     // fixture record how a name with markup ends up in such a title. One preset
                     // names a PHP version and the other has none.
                     state.presets = QList<Preset>{
                         menu_states::preset(QStringLiteral("Legacy <b>app</b>"),
                                             QStringLiteral("7.4"), 2),
                         menu_states::preset(QStringLiteral("Fast"), std::nullopt, 1)};
                     state.hasRollbackPreset = true;
                   }},
        LayoutCase{"presets_without_revert",
                   [](MenuState& state) {
                     state.presets = QList<Preset>{
                         menu_states::preset(QStringLiteral("Fast"), std::nullopt, 1)};
                   }},
        LayoutCase{"presets_empty", [](MenuState& state) { state.presets = QList<Preset>{}; }},
        LayoutCase{"xdebug_absent", [](MenuState& state) { state.xdebugModes.reset(); }},
        LayoutCase{"xdebug_off", [](MenuState& state) { state.xdebugModes = QStringList(); }},
        LayoutCase{"doctor_warnings", [](MenuState& state) { state.warningCount = 3; }},
        LayoutCase{"no_versions_no_extensions_no_limits",
                   [](MenuState& state) {
                     // All three sources are emptied together, so the fixture also records which
                     // headers and separators remain when several neighbouring blocks have nothing
                     // to show.
                     state.availableVersions.clear();
                     state.extensions.clear();
                     state.limits.reset();
                   }}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Each display setting takes exactly its own block out of the idle menu.
struct SettingCase {
  const char* name;
  // A pointer to member lets the one test body switch off a different flag for each case.
  bool MenuState::*setting;
  // Has to match the outline character for character, with indentation and line ends, because it
  // is searched for as plain text.
  const char* block;
};

void PrintTo(const SettingCase& settingCase, std::ostream* out) {
  *out << settingCase.name;
}

class DisplaySettingOff : public testing::TestWithParam<SettingCase> {};

TEST_P(DisplaySettingOff, RemovesItsBlock) {
  const QString idle = layout(menu_states::idle());
  // The blocks hold symbols such as ⌘ and ⇧, which take several bytes in UTF-8 and would be
  // garbled if read as Latin-1.
  const QString block = QString::fromUtf8(GetParam().block);
  // Guards the replace below. With a count of 0 nothing would be cut and the failure would seem to
  // blame the setting, and with 2 both copies would go.
  ASSERT_EQ(idle.count(block), 1) << "the block must be in the idle menu exactly once";
  MenuState state = menu_states::idle();
  // The call and the member access bind tighter than .*, so this reads as
  // state.*(GetParam().setting).
  state.*GetParam().setting = false;
  // Works on a copy, since replace edits the string in place and idle is const.
  EXPECT_EQ(layout(state).toStdString(), QString(idle).replace(block, QString()).toStdString());
}

// In these texts the arrow precedes the action, braces hold the payload, [x] is a ticked entry and
// two leading spaces mean a submenu. A block takes along the separators that vanish with it, from
// two after the switcher to none after the presets. When the idle state or a menu line changes,
// the block here has to change with it.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DisplaySettingOff,
    testing::Values(
        SettingCase{"switcher", &MenuState::displayGlobalVersionSwitcher,
                    "mi_php_switch 8.3 (php@8.3)  ⌘1  -> switchToPhpVersion  {8.3}\n"
                    "mi_php_switch 8.2 (php)  ⌘2  -> switchToPhpVersion  {8.2}\n"
                    "mi_php_switch 8.1 (php@8.1)  ⌘3  {8.1}\n"
                    "mi_php_switch 7.4 (php@7.4)  ⌘4  -> switchToPhpVersion  {7.4}\n"
                    "---\n---\n"},
        SettingCase{"services", &MenuState::displayServicesManager,
                    "[services: 4 per row]\n---\n---\n"},
        SettingCase{"valet", &MenuState::displayValetIntegration,
                    "[header: mi_valet]\n"
                    "mi_valet_config  ⌘V  -> openValetConfigFolder\n"
                    "mi_domain_list  ⌘L  -> openDomainList\n"
                    "---\n---\n"},
        SettingCase{"config_finder", &MenuState::displayPhpConfigFinder,
                    "[header: mi_configuration]\n"
                    "mi_php_config  ⌘C  -> openActiveConfigFolder\n"
                    "mi_corvane_config  ⌘Y  -> openCorvaneConfigurationFile\n"
                    "mi_phpinfo  ⌘I  -> openPhpInfo\n"
                    "---\n"},
        SettingCase{"composer", &MenuState::displayComposerToolkit,
                    "[header: mi_composer]\n"
                    "mi_global_composer  ⌘G  -> openGlobalComposerFolder\n"
                    "mi_update_global_composer  ⇧G  -> updateGlobalComposerDependencies\n"
                    "---\n"},
        SettingCase{"limits", &MenuState::displayLimitsWidget,
                    "[limits: 512MB / 32MB / 64MB, height 55]\n---\n"},
        SettingCase{"extensions", &MenuState::displayExtensions,
                    "[header: mi_detected_extensions]\n"
                    "intl (php.ini)  ⌥1  [x]  -> toggleExtension  {intl}\n"
                    "imagick (php.ini)  ⌥2  -> toggleExtension  {imagick}\n"
                    "xdebug (ext-xdebug.ini)  ⌥3  [x]  -> toggleExtension  {xdebug}\n"
                    "mi_xdebug_mode >\n"
                    "  [header: mi_xdebug_available_modes]\n"
                    "  develop  [x]  -> toggleXdebugMode  {develop}\n"
                    "  coverage  -> toggleXdebugMode  {coverage}\n"
                    "  debug  [x]  -> toggleXdebugMode  {debug}\n"
                    "  gcstats  -> toggleXdebugMode  {gcstats}\n"
                    "  profile  -> toggleXdebugMode  {profile}\n"
                    "  trace  -> toggleXdebugMode  {trace}\n"
                    "  [header: mi_xdebug_actions]\n"
                    "  mi_xdebug_disable_all  -> disableAllXdebugModes\n"
                    "---\n"},
        SettingCase{"presets", &MenuState::displayPresets,
                    "mi_presets_title >\n"
                    "  mi_no_presets\n"
                    "  ---\n"
                    "  mi_set_up_presets  -> showPresetHelp\n"},
        SettingCase{"misc", &MenuState::displayMisc,
                    "mi_other >\n"
                    "  [header: mi_first_aid]\n"
                    "  mi_view_onboarding  -> showWelcomeTour\n"
                    "  mi_fa_php_doctor  -> openWarnings\n"
                    "  ---\n"
                    "  mi_fix_my_valet(8.2)  -> fixMyValet  tip: mi_fix_my_valet_tooltip\n"
                    "  mi_fix_brew_permissions  -> fixHomebrewPermissions  tip: "
                    "mi_fix_brew_permissions_tooltip\n"
                    "  ---\n"
                    "  [header: mi_services]\n"
                    "  mi_restart_dnsmasq  ⌘D  -> restartDnsMasq\n"
                    "  mi_restart_php_fpm  ⌘P  -> restartPhpFpm\n"
                    "  mi_restart_nginx  ⌘N  -> restartNginx\n"
                    "  mi_restart_valet_services  ⌘S  -> restartValetServices\n"
                    "  mi_stop_valet_services  ⇧⌘S  -> stopValetServices\n"
                    "  ---\n"
                    "  [header: mi_manual_actions]\n"
                    "  mi_php_refresh  ⌘R  -> reloadCorvaneMenuInForeground\n"}),
    [](const testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

// Comparing with the whole idle outline proves two things: no trace of the warnings is left, and
// turning the setting off changes nothing else.
TEST(StatusMenuLayoutRules, DoctorSettingOffHidesTheWarnings) {
  MenuState state = menu_states::idle();
  state.warningCount = 2;
  state.showPhpDoctorSuggestions = false;
  EXPECT_EQ(layout(state), layout(menu_states::idle()));
}

TEST(StatusMenuLayoutRules, OnlyTheFirstEightExtensionsGetKeys) {
  MenuState state = menu_states::idle();
  state.extensions.clear();
  // Nine is one more than there are keys, so the list covers both the last extension with a key
  // and the first without.
  for (int i = 1; i <= 9; ++i) {
    state.extensions << menu_states::extension(QStringLiteral("extension=e%1.so").arg(i),
                                               QStringLiteral("/etc/php/conf.d/"));
  }
  const MenuItems items = StatusMenu::populate(state, keyLocalizer());
  std::vector<const MenuItem*> extensions;
  for (const MenuItem& item : items) {
    // Picked by action because the menu holds many other items. The pointers stay valid since
    // items is const and lives to the end of the test.
    if (item.action == MenuAction::toggleExtension) {
      extensions.push_back(&item);
    }
  }
  // Stops the test before the indexes below, up to 8, could run past the end.
  ASSERT_EQ(extensions.size(), 9U);
  EXPECT_EQ(extensions[0]->title, QStringLiteral("e1 (conf.d)"));  // a trailing "/" is skipped
  // Index 7 is the eighth extension and gets option with 8. The ninth, at index 8, is still listed
  // but its key is empty.
  EXPECT_EQ(extensions[7]->keyEquivalent,
            (KeyEquivalent{QStringLiteral("8"), KeyEquivalent::option}));
  EXPECT_TRUE(extensions[8]->keyEquivalent.isEmpty());
}

TEST(StatusMenuLayoutRules, AVersionWithoutItsInstallationShowsItsShortText) {
  MenuState state = menu_states::idle();
  state.fullPhpVersionDynamicIcon = true;
  // 8.3 stays among the available versions but loses its full number, so its line falls back to
  // 8.3 while 8.2 still shows 8.2.16.
  state.installedVersionNumbers.remove(QStringLiteral("8.3"));
  state.aliasVersion.reset();
  const QString text = layout(state);
  EXPECT_TRUE(text.contains(QStringLiteral("mi_php_switch 8.3 (php@8.3)  ⌘1")));
  EXPECT_TRUE(text.contains(QStringLiteral("mi_php_switch 8.2.16 (php@8.2)  ⌘2")));
  EXPECT_TRUE(text.contains(QStringLiteral("mi_fix_my_valet()")));
}

TEST(StatusMenuLayoutRules, AnUnreadInstallationShowsTheBrokenLines) {
  MenuState state = menu_states::idle();
  state.activeVersion.reset();
  // Only the start is compared: the broken lines must come first, and what follows may change
  // without touching this test.
  EXPECT_TRUE(layout(state).startsWith(
      QStringLiteral("mi_php_broken_1\nmi_php_broken_2\nmi_php_broken_3\nmi_php_broken_4\n---\n")));
}

TEST(StatusMenuLayoutRules, ThePresetEntryCarriesACopyOfItsPreset) {
  MenuState state = menu_states::idle();
  // Serves as both input and expected value, so the payload must equal it in every compared field.
  const Preset fast = menu_states::preset(QStringLiteral("Fast"), QStringLiteral("8.2"), 1);
  state.presets = QList<Preset>{fast};
  const MenuItems items = StatusMenu::populate(state, keyLocalizer());
  const auto presets = std::find_if(items.begin(), items.end(), [](const MenuItem& item) {
    return item.title == QLatin1String("mi_presets_title");
  });
  ASSERT_NE(presets, items.end());
  // Two submenu entries come ahead of the first preset, so adding or removing one there moves this
  // index.
  const MenuItem& entry = presets->submenu.at(2);
  EXPECT_TRUE(entry.titleIsHtml);
  // Wrapping the expected value in MenuPayload compares the kind of payload along with its
  // content.
  EXPECT_EQ(entry.payload, MenuPayload(PresetPayload{fast}));
}

}  // namespace
