/*
 * Holds the content of the preferences window as data: tabs, their rows, and for each row the
 * setting, the text keys and the follow-up action. Two helpers fill in the checkbox rows, while
 * the select and shortcut rows are written out in full. The table is built on the first request
 * and shared from then on, so a caller sees the same rows in the same order each time.
 */
#include "windows/preference_table.h"

namespace {

using Kind = PreferenceRowSpec::Kind;
using Name = PreferenceName;

// The three texts come as heading, description, title, in the order of the struct's fields. They
// share one type, so swapping two of them still compiles and merely shows the wrong text.
PreferenceRowSpec checkbox(Name name, const char* section, const char* description,
                           const char* title, PreferenceAction action) {
  // The values are matched to the fields of PreferenceRowSpec by position, so a field added or
  // moved there has to be followed in each braced row here. The last two, options and their key
  // prefix, stay empty because only a select row uses them.
  return {Kind::checkbox,
          name,
          QString::fromLatin1(section),
          QString::fromLatin1(description),
          QString::fromLatin1(title),
          action,
          {},
          {}};
}

// A row of the Visibility tab: K_desc describes it, K is its title, and the first carries the
// heading.
PreferenceRowSpec visibility(Name name, const char* key, bool first) {
  // One key yields both texts: "prefs.display_misc" is the title and "prefs.display_misc_desc" the
  // description, so the string table needs both entries for each row.
  const QString title = QString::fromLatin1(key);
  return {Kind::checkbox,
          name,
          first ? QStringLiteral("prefs.menu_contents") : QString(),
          title + QStringLiteral("_desc"),
          title,
          PreferenceAction::refreshIconAndMenu,
          {},
          {}};
}

// The order in these lists is the order on screen, for the tabs and for the rows within them. A
// tab's label does double duty: the window shows it in the tooltip and lowercases it into the key
// of the tab's text, so changing a label also changes which text is looked up.
std::vector<PreferenceTabSpec> makeTabs() {
  using A = PreferenceAction;
  // Only the first row touches the status menu; the others just store their value. The shortcut
  // row is written out because it has no title, and its widget comes from the window's factory
  // instead of the ordinary row view.
  PreferenceTabSpec general{
      QStringLiteral("General"),
      QStringLiteral("gearshape"),
      {checkbox(Name::showPhpDoctorSuggestions, "prefs.php_doctor",
                "prefs.php_doctor_suggestions_desc", "prefs.php_doctor_suggestions_title",
                A::refreshIconAndMenu),
       checkbox(Name::autoServiceRestartAfterExtensionToggle, "prefs.services",
                "prefs.auto_restart_services_desc", "prefs.auto_restart_services_title", A::none),
       checkbox(Name::autoComposerGlobalUpdateAfterSwitch, "prefs.switcher",
                "prefs.auto_composer_update_desc", "prefs.auto_composer_update_title", A::none),
       {Kind::shortcut,
        Name::globalHotkey,
        QStringLiteral("prefs.global_shortcut"),
        QStringLiteral("prefs.shortcut_desc"),
        QString(),
        A::none,
        {},
        {}},
       checkbox(Name::allowProtocolForIntegrations, "prefs.integrations",
                "prefs.open_protocol_desc", "prefs.open_protocol_title", A::none),
       checkbox(Name::automaticBackgroundUpdateCheck, "prefs.updates",
                "prefs.automatic_update_check_desc", "prefs.automatic_update_check_title",
                A::none)}};
  // The select row has no heading, so it reads as part of the dynamic icon row above it. Its
  // option strings are the very values that get stored as well as the endings of their text keys:
  // after renaming one, a stored old value matches nothing and the pop-up falls back to its first
  // item, "php".
  PreferenceTabSpec appearance{
      QStringLiteral("Appearance"),
      QStringLiteral("paintbrush"),
      {checkbox(Name::shouldDisplayDynamicIcon, "prefs.dynamic_icon", "prefs.dynamic_icon_desc",
                "prefs.dynamic_icon_title", A::refreshIcon),
       {Kind::select,
        Name::iconTypeToDisplay,
        QString(),
        QStringLiteral("prefs.icon_options_desc"),
        QString(),
        A::refreshIcon,
        {QStringLiteral("php"), QStringLiteral("elephant"), QStringLiteral("none")},
        QStringLiteral("prefs.icon_options")},
       checkbox(Name::fullPhpVersionDynamicIcon, "prefs.info_density",
                "prefs.display_full_php_version_desc", "prefs.display_full_php_version",
                A::refreshIconAndMenu)}};
  // Nine rows stand under a single heading, which is why only the first call passes true. A row
  // put in front of it has to take over that flag.
  PreferenceTabSpec visibilityTab{
      QStringLiteral("Visibility"),
      QStringLiteral("eye"),
      {visibility(Name::displayGlobalVersionSwitcher, "prefs.display_global_version_switcher",
                  true),
       visibility(Name::displayServicesManager, "prefs.display_services_manager", false),
       visibility(Name::displayValetIntegration, "prefs.display_valet_integration", false),
       visibility(Name::displayPhpConfigFinder, "prefs.display_php_config_finder", false),
       visibility(Name::displayComposerToolkit, "prefs.display_composer_toolkit", false),
       visibility(Name::displayLimitsWidget, "prefs.display_limits_widget", false),
       visibility(Name::displayExtensions, "prefs.display_extensions", false),
       visibility(Name::displayPresets, "prefs.display_presets", false),
       visibility(Name::displayMisc, "prefs.display_misc", false)}};
  // The rows with an empty section key continue the group of the heading above them:
  // "prefs.notifications" covers six rows, then "prefs.warnings" starts a new group. None of these
  // rows acts on the menu.
  PreferenceTabSpec notifications{
      QStringLiteral("Notifications"),
      QStringLiteral("bell.badge"),
      {checkbox(Name::notifyAboutVersionChange, "prefs.notifications",
                "prefs.notify_about_version_change_desc", "prefs.notify_about_version_change",
                A::none),
       checkbox(Name::notifyAboutPresets, "", "prefs.notify_about_presets_desc",
                "prefs.notify_about_presets", A::none),
       checkbox(Name::notifyAboutSecureToggle, "", "prefs.notify_about_secure_status_desc",
                "prefs.notify_about_secure_status", A::none),
       checkbox(Name::notifyAboutGlobalComposerStatus, "",
                "prefs.notify_about_composer_success_desc", "prefs.notify_about_composer_success",
                A::none),
       checkbox(Name::notifyAboutServices, "", "prefs.notify_about_services_desc",
                "prefs.notify_about_services", A::none),
       checkbox(Name::notifyAboutPhpFpmRestart, "", "prefs.notify_about_php_fpm_change_desc",
                "prefs.notify_about_php_fpm_change", A::none),
       checkbox(Name::warnAboutNonStandardTLD, "prefs.warnings",
                "prefs.warn_about_non_standard_tld_desc", "prefs.warn_about_non_standard_tld",
                A::none)}};
  return {general, appearance, visibilityTab, notifications};
}

}  // namespace

// The local static is initialised once, even with several threads calling, and lives until the
// process ends, so references to its tabs and rows stay valid meanwhile.
const std::vector<PreferenceTabSpec>& preferenceTabs() {
  static const std::vector<PreferenceTabSpec> tabs = makeTabs();
  return tabs;
}
