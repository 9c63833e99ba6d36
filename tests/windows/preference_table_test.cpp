/*
 * Pins down the preferences in three layers: the table that lists tabs and rows, the row model
 * that reads and stores one setting, and the widgets built on both. The table is compared as one
 * text, and rowOf takes single entries out of it for the model and row view tests. Those tests
 * share the one Preferences::shared() store, so each writes the value it starts from and leaves a
 * fixed value behind at its end.
 */
#include "windows/preference_table.h"
#include "windows/preference_row_model.h"

#include "base/settings/preferences.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

QString actionName(PreferenceAction action) {
  switch (action) {
    case PreferenceAction::none:
      return QStringLiteral("none");
    case PreferenceAction::refreshIcon:
      return QStringLiteral("icon");
    case PreferenceAction::refreshIconAndMenu:
      return QStringLiteral("icon+menu");
  }
  // The switch has no default, so a compiler can warn when an enumerator has no case. This line is
  // reached only by a value outside the three.
  return {};
}

QString kindName(PreferenceRowSpec::Kind kind) {
  switch (kind) {
    case PreferenceRowSpec::Kind::checkbox:
      return QStringLiteral("checkbox");
    case PreferenceRowSpec::Kind::select:
      return QStringLiteral("select");
    case PreferenceRowSpec::Kind::shortcut:
      return QStringLiteral("shortcut");
  }
  return {};
}

// One line a row: kind, stored key, section, description, title, action.
QString outline() {
  QString text;
  for (const PreferenceTabSpec& tab : preferenceTabs()) {
    text +=
        QStringLiteral("[") + tab.label + QStringLiteral(" ") + tab.icon + QStringLiteral("]\n");
    for (const PreferenceRowSpec& row : tab.rows) {
      // An empty section or title key prints as "-", so each line keeps its six fields and a key
      // that moves from one field to another shows up. The select row reads "select
      // icon_type_to_display - prefs.icon_options_desc - icon".
      text += kindName(row.kind) + QLatin1Char(' ') + preferenceKey(row.preference) +
              QLatin1Char(' ') + (row.sectionKey.isEmpty() ? QStringLiteral("-") : row.sectionKey) +
              QLatin1Char(' ') + row.descriptionKey + QLatin1Char(' ') +
              (row.titleKey.isEmpty() ? QStringLiteral("-") : row.titleKey) + QLatin1Char(' ') +
              actionName(row.action) + QLatin1Char('\n');
    }
  }
  return text;
}

// Compared as one string, so the order of tabs and rows counts as much as their content.
// Neighbouring literals join, and only \n ends a row: a row split over two literals is still one
// line.
TEST(PreferenceTableTest, TheTabsAndRowsAreThoseOfTheWindow) {
  EXPECT_EQ(
      outline(),
      "[General gearshape]\n"
      "checkbox show_php_doctor_suggestions prefs.php_doctor prefs.php_doctor_suggestions_desc "
      "prefs.php_doctor_suggestions_title icon+menu\n"
      "checkbox auto_restart_after_extension_toggle prefs.services "
      "prefs.auto_restart_services_desc prefs.auto_restart_services_title none\n"
      "checkbox auto_composer_global_update_after_switch prefs.switcher "
      "prefs.auto_composer_update_desc prefs.auto_composer_update_title none\n"
      "shortcut global_hotkey prefs.global_shortcut prefs.shortcut_desc - none\n"
      "checkbox allow_protocol_for_integrations prefs.integrations prefs.open_protocol_desc "
      "prefs.open_protocol_title none\n"
      "checkbox backgroundUpdateCheck prefs.updates prefs.automatic_update_check_desc "
      "prefs.automatic_update_check_title none\n"
      "[Appearance paintbrush]\n"
      "checkbox use_dynamic_icon prefs.dynamic_icon prefs.dynamic_icon_desc "
      "prefs.dynamic_icon_title icon\n"
      "select icon_type_to_display - prefs.icon_options_desc - icon\n"
      "checkbox full_php_in_menu_bar prefs.info_density prefs.display_full_php_version_desc "
      "prefs.display_full_php_version icon+menu\n"
      "[Visibility eye]\n"
      "checkbox display_global_version_switcher prefs.menu_contents "
      "prefs.display_global_version_switcher_desc prefs.display_global_version_switcher icon+menu\n"
      "checkbox display_services_manager - prefs.display_services_manager_desc "
      "prefs.display_services_manager icon+menu\n"
      "checkbox display_valet_integration - prefs.display_valet_integration_desc "
      "prefs.display_valet_integration icon+menu\n"
      "checkbox display_php_config_finder - prefs.display_php_config_finder_desc "
      "prefs.display_php_config_finder icon+menu\n"
      "checkbox display_composer_toolkit - prefs.display_composer_toolkit_desc "
      "prefs.display_composer_toolkit icon+menu\n"
      "checkbox display_limits_widget - prefs.display_limits_widget_desc "
      "prefs.display_limits_widget icon+menu\n"
      "checkbox display_extensions - prefs.display_extensions_desc prefs.display_extensions "
      "icon+menu\n"
      "checkbox display_presets - prefs.display_presets_desc prefs.display_presets icon+menu\n"
      "checkbox display_misc - prefs.display_misc_desc prefs.display_misc icon+menu\n"
      "[Notifications bell.badge]\n"
      "checkbox notify_about_version_change prefs.notifications "
      "prefs.notify_about_version_change_desc prefs.notify_about_version_change none\n"
      "checkbox notify_about_presets - prefs.notify_about_presets_desc prefs.notify_about_presets "
      "none\n"
      "checkbox notify_about_secure_toggle - prefs.notify_about_secure_status_desc "
      "prefs.notify_about_secure_status none\n"
      "checkbox notify_about_composer_status - prefs.notify_about_composer_success_desc "
      "prefs.notify_about_composer_success none\n"
      "checkbox notify_about_services_restart - prefs.notify_about_services_desc "
      "prefs.notify_about_services none\n"
      "checkbox notify_about_php_fpm_restart - prefs.notify_about_php_fpm_change_desc "
      "prefs.notify_about_php_fpm_change none\n"
      "checkbox warn_about_non_standard_tld prefs.warnings prefs.warn_about_non_standard_tld_desc "
      "prefs.warn_about_non_standard_tld none\n");
}

TEST(PreferenceTableTest, EverySettingButTheFirstLaunchMarkHasOneRow) {
  std::vector<PreferenceName> edited;
  for (const auto& tab : preferenceTabs()) {
    for (const auto& row : tab.rows) {
      edited.push_back(row.preference);
    }
  }
  // The four tabs have 6 + 3 + 9 + 7 rows. A new setting needs this number raised and a line in
  // the outline above.
  EXPECT_EQ(edited.size(), 25U);
  for (PreferenceName name : allPreferenceNames()) {
    SCOPED_TRACE(preferenceKey(name).toStdString());
    // The total alone would still be right if one setting had two rows and another had none, so
    // each name is counted by itself.
    EXPECT_EQ(std::count(edited.begin(), edited.end(), name),
              name == PreferenceName::wasLaunchedBefore ? 0 : 1);
  }
}

// Returns a reference into what preferenceTabs() gives, so that table has to outlive the call. A
// setting without a row throws, which GoogleTest reports as a failure of the calling test.
const PreferenceRowSpec& rowOf(PreferenceName name) {
  for (const auto& tab : preferenceTabs()) {
    for (const auto& row : tab.rows) {
      if (row.preference == name) {
        return row;
      }
    }
  }
  throw std::logic_error("no row");
}

TEST(PreferenceRowModelTest, ACheckboxStoresBeforeItActs) {
  Preferences::shared().update(PreferenceName::displayMisc, true);
  std::vector<std::pair<PreferenceAction, bool>> acted;
  // Reads the store at the moment the action runs and keeps both. The setting starts as true and
  // is switched to false, so a recorded false can only mean that the value was stored first;
  // acting first would have recorded true.
  PreferenceRowModel row(rowOf(PreferenceName::displayMisc), [&](PreferenceAction action) {
    acted.emplace_back(action, Preferences::shared().isEnabled(PreferenceName::displayMisc));
  });
  EXPECT_TRUE(row.initiallyChecked());
  row.toggled(false);
  ASSERT_EQ(acted.size(), 1U);
  EXPECT_EQ(acted[0].first, PreferenceAction::refreshIconAndMenu);
  EXPECT_FALSE(acted[0].second);  // the action already saw the stored value
  Preferences::shared().update(PreferenceName::displayMisc, true);
}

TEST(PreferenceRowModelTest, TheSelectRowStartsAtTheStoredOptionAndStoresAgainOnTheSame) {
  const PreferenceRowSpec& entry = rowOf(PreferenceName::iconTypeToDisplay);
  int actions = 0;
  // Built before any value is stored here, so the two different answers of initialSelection()
  // below show that it reads the store when asked and not once at construction.
  PreferenceRowModel row(entry, [&](PreferenceAction) { ++actions; });

  Preferences::shared().update(PreferenceName::iconTypeToDisplay, QStringLiteral("elephant"));
  EXPECT_EQ(row.initialSelection(), 1);
  // A stored text that matches none of the options gives no selection; it does not fall back to
  // the first one.
  Preferences::shared().update(PreferenceName::iconTypeToDisplay, QStringLiteral("unicorn"));
  EXPECT_EQ(row.initialSelection(), std::nullopt);

  row.selected(2);
  // Picks what is already stored. The count of 2 shows that the model does not compare with the
  // stored value before it acts.
  row.selected(2);
  EXPECT_EQ(actions, 2);
  // std::get throws if the stored value is of another type than text, so this checks the type
  // along with the content.
  EXPECT_EQ(std::get<QString>(
                *Preferences::shared().cachedPreferences()[PreferenceName::iconTypeToDisplay]),
            "none");
  row.selected(3);  // outside the options: nothing stored, nothing done
  EXPECT_EQ(actions, 2);
  Preferences::shared().update(PreferenceName::iconTypeToDisplay, QStringLiteral("php"));
}

}  // namespace

#include "app/app.h"
#include "base/text/localization.h"
#include "windows/hotkey_preference_view.h"
#include "windows/preference_row_view.h"
#include "windows/preferences_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

namespace {

TEST(PreferenceRowViewTest, EachKindOfRowStoresWhatTheUserChooses) {
  Preferences::shared().update(PreferenceName::notifyAboutPresets, true);
  int acted = 0;
  // Both views in this test add to the same counter: the checkbox brings it to 1 and the select
  // row to 2.
  PreferenceRowView checkbox(PreferenceRowModel(rowOf(PreferenceName::notifyAboutPresets),
                                                [&](PreferenceAction) { ++acted; }));
  ASSERT_TRUE(checkbox.checkbox());
  EXPECT_TRUE(checkbox.checkbox()->isChecked());
  EXPECT_EQ(checkbox.checkbox()->text(), localized("prefs.notify_about_presets"));
  // click() goes through the button's own toggling and signals, as a mouse click does, and needs
  // no visible window. The box goes from checked to unchecked.
  checkbox.checkbox()->click();
  EXPECT_FALSE(Preferences::shared().isEnabled(PreferenceName::notifyAboutPresets));
  EXPECT_EQ(acted, 1);
  Preferences::shared().update(PreferenceName::notifyAboutPresets, true);

  Preferences::shared().update(PreferenceName::iconTypeToDisplay, QStringLiteral("elephant"));
  PreferenceRowView select(PreferenceRowModel(rowOf(PreferenceName::iconTypeToDisplay),
                                              [&](PreferenceAction) { ++acted; }));
  ASSERT_TRUE(select.popup());
  EXPECT_EQ(select.popup()->currentIndex(), 1);
  EXPECT_EQ(select.popup()->itemText(2), localized("prefs.icon_options.none"));
  // A combo box emits activated only for a choice by the user, not for setCurrentIndex(), so the
  // test emits it by hand. Index 2 is the option stored as "none".
  Q_EMIT select.popup()->activated(2);
  EXPECT_EQ(std::get<QString>(
                *Preferences::shared().cachedPreferences()[PreferenceName::iconTypeToDisplay]),
            "none");
  EXPECT_EQ(acted, 2);
  Preferences::shared().update(PreferenceName::iconTypeToDisplay, QStringLiteral("php"));
}

TEST(PreferencesWindowTest, FourTabsWithTheirRows) {
  int shortcutRows = 0;
  // No row is operated in this test, so the action has nothing to do.
  PreferencesWindow window([](PreferenceAction) {},
                           [&](const PreferenceRowSpec& entry, QWidget* parent) {
                             ++shortcutRows;
                             return new HotkeyPreferenceView(entry, App::shared(), parent);
                           });
  ASSERT_EQ(window.tabs()->count(), 4);
  EXPECT_EQ(window.tabs()->tabText(2), localized("prefs.tab.visibility"));
  // Nine is the number of rows the outline lists under Visibility. Index 2 is that tab, as tabs
  // count from 0.
  EXPECT_EQ(window.tabs()->widget(2)->findChildren<PreferenceRowView*>().size(), 9);
  // Only global_hotkey has the shortcut kind. The count is already 1 although its tab was never
  // selected here, so the rows are made with the window.
  EXPECT_EQ(shortcutRows, 1);

  // With this variable set to a folder, the test also saves a picture of each tab,
  // preferences_0.png to preferences_3.png. Unset or empty, it skips that step; no expectation
  // depends on it.
  const QByteArray folder = qgetenv("CORVANE_PICTURES_DIR");
  if (!folder.isEmpty()) {
    window.show();
    for (int tab = 0; tab < window.tabs()->count(); ++tab) {
      window.tabs()->setCurrentIndex(tab);
      window.adjustSize();
      window.grab().save(QString::fromLocal8Bit(folder) +
                         QStringLiteral("/preferences_%1.png").arg(tab));
    }
  }
}

}  // namespace
