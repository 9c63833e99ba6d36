/*
 * Turns one MenuState into a flat list of menu items. populate makes a temporary StatusMenu, calls
 * the section methods one after another and moves the collected list out. The methods append to
 * the same list through add and addSeparator, so the order of the calls is the order in the menu.
 * A submenu is first built in a local list and then added as a single entry. The items carry an
 * action, a key or a payload as data; nothing is carried out while the menu is being built.
 */
#include "menu/status_menu.h"

#include "php/php_extension.h"
#include "php/xdebug.h"

#include <utility>

namespace {

constexpr int versionHeaderWidth = 280;
constexpr int limitsHeight = 55;
constexpr int servicesPerRow = 4;
// Extensions at positions 1 to 8 get Option plus their number; the ninth and later ones get no
// key.
constexpr int extensionsWithKeys = 8;

KeyEquivalent command(const char* key) {
  return KeyEquivalent::withCommand(QString::fromLatin1(key));
}

// The ini file's name: the last non-empty piece of its path.
QString iniName(const QString& path) {
  // Skipping empty parts drops the piece a trailing slash would leave, so "/etc/php/conf.d/" gives
  // "conf.d". An empty path or a lone "/" has no pieces and falls back to php.ini.
  const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QStringLiteral("php.ini") : pieces.last();
}

}  // namespace

// Both arguments are kept as references, so they must outlive the object. populate meets this by
// keeping its instance inside the one call.
StatusMenu::StatusMenu(const MenuState& state, const MenuLocalizer& localizer)
    : state(state), localizer(localizer) {
}

QString StatusMenu::text(const QString& key, const QStringList& arguments) const {
  return localizer(key, arguments);
}

QString StatusMenu::aliasVersion() const {
  return state.aliasVersion.value_or(QString());
}

MenuItems StatusMenu::populate(const MenuState& state, const MenuLocalizer& localizer) {
  StatusMenu menu(state, localizer);
  menu.addHeader();
  menu.addSeparator();
  if (state.displayGlobalVersionSwitcher) {
    menu.addSwitcher();
    menu.addSeparator();
  }
  if (state.displayServicesManager) {
    if (!state.busy) {
      menu.addServicesEntry();
      menu.addSeparator();
    }
    menu.addSeparator();
  }
  if (state.displayValetIntegration) {
    menu.addValetSection();
    menu.addSeparator();
  }
  if (state.displayPhpConfigFinder) {
    menu.addConfigSection();
    menu.addSeparator();
  }
  if (state.displayComposerToolkit) {
    menu.addComposerSection();
    menu.addSeparator();
  }
  if (state.busy) {
    // A member of a local object is not moved by a plain return, so std::move spares a copy of the
    // whole list. The menu object is not used after this.
    return std::move(menu.items);
  }
  if (state.displayLimitsWidget) {
    menu.addLimitsEntry();
    menu.addSeparator();
  }
  if (state.displayExtensions) {
    menu.addExtensionsSection();
    menu.addXdebugSection();
  }
  // Called without a setting check here because the method decides by itself whether there is
  // anything to show.
  menu.addDoctorSection();
  if (state.displayPresets) {
    // The pointer-like test comes before the dereference. A missing list and an empty one are
    // treated alike: both lead to the submenu that offers help with setting presets up.
    if (state.presets && !state.presets->isEmpty()) {
      menu.addPresetsSection();
    } else {
      menu.addNoPresetsSection();
    }
  }
  if (state.displayMisc) {
    menu.addFirstAidSection();
  }
  menu.addSeparator();
  menu.addCoreItems();
  return std::move(menu.items);
}

// An installation without a version could not be read at all: it is shown as broken too.
void StatusMenu::addHeader() {
  if (state.hasErrorState || !state.activeVersion) {
    for (const char* key :
         {"mi_php_broken_1", "mi_php_broken_2", "mi_php_broken_3", "mi_php_broken_4"}) {
      add(MenuItem::entry(text(QString::fromLatin1(key))));
    }
    return;
  }
  // The check above has returned for a missing version, so activeVersion can be dereferenced here.
  add(MenuItem::header(
      text(QStringLiteral("mi_php_version")) + QLatin1Char(' ') + state.activeVersion->fullText(),
      versionHeaderWidth));
}

void StatusMenu::addSwitcher() {
  if (state.busy) {
    add(MenuItem::entry(text(QStringLiteral("mi_busy"))));
    return;
  }
  // Incompatible versions alone are enough to go on: no switch entries are made then, but the
  // warning entry still is.
  if (state.availableVersions.isEmpty() && state.incompatibleVersions.isEmpty()) {
    return;
  }
  addVersionItems();
  addSeparator();
}

void StatusMenu::addVersionItems() {
  const QString bare = aliasVersion();
  const QString active = state.activeShortVersion();
  for (qsizetype i = 0; i < state.availableVersions.size(); ++i) {
    const QString& version = state.availableVersions.at(i);
    const auto installed = state.installedVersionNumbers.constFind(version);
    // The full number is shown only when the setting is on and the map knows this version. The
    // comparison with cend() must stay ahead of installed->text(), which would otherwise read past
    // the map.
    const QString shown =
        state.fullPhpVersionDynamicIcon && installed != state.installedVersionNumbers.cend()
            ? installed->text()
            : version;
    const QString formula =
        version == bare ? QStringLiteral("php") : QStringLiteral("php@") + version;
    // The active version stays in the list without an action, so choosing it starts no switch. The
    // number key follows the place in the list and not the version: the first entry gets 1, the
    // second 2.
    MenuItem item = MenuItem::entry(
        text(QStringLiteral("mi_php_switch")) + QLatin1Char(' ') + shown + QStringLiteral(" (") +
            formula + QLatin1Char(')'),
        version == active ? std::nullopt : std::optional(MenuAction::switchToPhpVersion),
        KeyEquivalent::withCommand(QString::number(i + 1)));
    // The payload holds the short version from the list even when the title shows the full number,
    // because switching and the comparison with the active version both work on the short form.
    item.payload = PhpVersionPayload{version};
    add(std::move(item));
  }
  if (!state.incompatibleVersions.isEmpty()) {
    addSeparator();
    // One entry stands for the whole group; the versions are only counted in the label and are
    // left to the alert.
    add(MenuItem::entry(
        QStringLiteral("⚠️ ") + text(QStringLiteral("mi_php_unsupported"),
                                         {QString::number(state.incompatibleVersions.size())}),
        MenuAction::showIncompatiblePhpVersionsAlert));
  }
}

// The height is left at 0, so the grid computes its own, unlike the limits view, which is given a
// fixed one.
void StatusMenu::addServicesEntry() {
  EmbeddedView view;
  view.kind = EmbeddedView::Kind::services;
  view.servicesPerRow = servicesPerRow;
  add(MenuItem::embedded(view));
}

void StatusMenu::addValetSection() {
  add(MenuItem::header(text(QStringLiteral("mi_valet"))));
  add(MenuItem::entry(text(QStringLiteral("mi_valet_config")), MenuAction::openValetConfigFolder,
                      command("v")));
  add(MenuItem::entry(text(QStringLiteral("mi_domain_list")), MenuAction::openDomainList,
                      command("l")));
  addSeparator();
}

void StatusMenu::addConfigSection() {
  add(MenuItem::header(text(QStringLiteral("mi_configuration"))));
  add(MenuItem::entry(text(QStringLiteral("mi_php_config")), MenuAction::openActiveConfigFolder,
                      command("c")));
  add(MenuItem::entry(text(QStringLiteral("mi_corvane_config")),
                      MenuAction::openCorvaneConfigurationFile, command("y")));
  add(MenuItem::entry(text(QStringLiteral("mi_phpinfo")), MenuAction::openPhpInfo, command("i")));
}

void StatusMenu::addComposerSection() {
  add(MenuItem::header(text(QStringLiteral("mi_composer"))));
  add(MenuItem::entry(text(QStringLiteral("mi_global_composer")),
                      MenuAction::openGlobalComposerFolder, command("g")));
  // While busy the entry keeps its place but has no action, so an update cannot be started from it
  // during a running task.
  add(MenuItem::entry(
      text(QStringLiteral("mi_update_global_composer")),
      state.busy ? std::nullopt : std::optional(MenuAction::updateGlobalComposerDependencies),
      KeyEquivalent{QStringLiteral("g"), KeyEquivalent::shift}));
}

void StatusMenu::addLimitsEntry() {
  // Limits may be missing, and the three values below are read through this optional, so the test
  // must come first. No view is added in that case.
  if (!state.limits) {
    return;
  }
  EmbeddedView view;
  view.kind = EmbeddedView::Kind::limits;
  view.memoryLimit = state.limits->memory_limit;
  view.postMaxSize = state.limits->post_max_size;
  view.uploadMaxFilesize = state.limits->upload_max_filesize;
  view.height = limitsHeight;
  add(MenuItem::embedded(view));
}

void StatusMenu::addExtensionsSection() {
  add(MenuItem::header(text(QStringLiteral("mi_detected_extensions"))));
  if (state.extensions.isEmpty()) {
    add(MenuItem::entry(text(QStringLiteral("mi_no_extensions_detected"))));
    return;
  }
  for (qsizetype i = 0; i < state.extensions.size(); ++i) {
    // Positions count from 1 to match the digit keys, while the list index counts from 0.
    addExtensionItem(state.extensions.at(i), static_cast<int>(i + 1));
  }
}

// The title joins the extension's name with the file that configures it, so an extension "redis"
// set up in "/etc/php/conf.d/redis.ini" reads "redis (redis.ini)".
void StatusMenu::addExtensionItem(const std::shared_ptr<PhpExtension>& extension, int position) {
  const KeyEquivalent key = position <= extensionsWithKeys
                                ? KeyEquivalent{QString::number(position), KeyEquivalent::option}
                                : KeyEquivalent::none();
  MenuItem item = MenuItem::entry(
      extension->name() + QStringLiteral(" (") + iniName(extension->file()) + QLatin1Char(')'),
      MenuAction::toggleExtension, key);
  // The state is read once, here. A later change to the extension shows only in a newly built
  // menu.
  item.checked = extension->enabled();
  item.payload = ExtensionPayload{extension};
  add(std::move(item));
}

void StatusMenu::addXdebugSection() {
  // Without Xdebug modes there is no submenu, but the separator is still needed: populate adds
  // none between the extensions and what follows them.
  if (!state.xdebugModes) {
    addSeparator();
    return;
  }
  MenuItems modes;
  modes.push_back(MenuItem::header(text(QStringLiteral("mi_xdebug_available_modes"))));
  for (const XdebugMenuItem& mode : Xdebug::modeMenuItems(*state.xdebugModes)) {
    MenuItem item = MenuItem::entry(mode.title, MenuAction::toggleXdebugMode);
    item.checked = mode.checked;
    // The mode itself travels in the payload, so the one toggle action can serve all the mode
    // entries and does not depend on the title's wording.
    item.payload = XdebugModePayload{mode.mode};
    modes.push_back(std::move(item));
  }
  modes.push_back(MenuItem::header(text(QStringLiteral("mi_xdebug_actions"))));
  modes.push_back(MenuItem::entry(text(QStringLiteral("mi_xdebug_disable_all")),
                                  MenuAction::disableAllXdebugModes));
  add(MenuItem::submenuItem(text(QStringLiteral("mi_xdebug_mode")), std::move(modes)));
  addSeparator();
}

void StatusMenu::addDoctorSection() {
  // The separator belongs to this method and not to populate, so that returning here leaves no
  // trace of the section in the menu.
  if (!state.showPhpDoctorSuggestions || state.warningCount <= 0) {
    return;
  }
  add(MenuItem::header(text(QStringLiteral("mi_php_doctor"))));
  add(MenuItem::entry(
      text(QStringLiteral("mi_recommendations_count"), {QString::number(state.warningCount)})));
  add(MenuItem::entry(text(QStringLiteral("mi_view_recommendations")), MenuAction::openWarnings));
  addSeparator();
}

// Needs state.presets to be set: it is dereferenced below without a test, and populate calls this
// only after checking it.
void StatusMenu::addPresetsSection() {
  MenuItems entries;
  entries.push_back(MenuItem::separator());
  entries.push_back(MenuItem::header(text(QStringLiteral("mi_apply_presets_title"))));
  for (const Preset& preset : *state.presets) {
    entries.push_back(MenuItem::forPreset(preset));
  }
  entries.push_back(MenuItem::separator());
  // With nothing to roll back to, the entry is still listed but carries no action.
  entries.push_back(MenuItem::entry(
      text(QStringLiteral("mi_revert_to_prev_config")),
      state.hasRollbackPreset ? std::optional(MenuAction::rollbackPreset) : std::nullopt));
  entries.push_back(MenuItem::separator());
  entries.push_back(MenuItem::entry(
      text(QStringLiteral("mi_profiles_loaded"), {QString::number(state.presets->size())})));
  add(MenuItem::submenuItem(text(QStringLiteral("mi_presets_title")), std::move(entries)));
}

// Uses the same submenu title as addPresetsSection, so the entry keeps its name and place whether
// or not there are presets.
void StatusMenu::addNoPresetsSection() {
  MenuItems entries;
  entries.push_back(MenuItem::entry(text(QStringLiteral("mi_no_presets"))));
  entries.push_back(MenuItem::separator());
  entries.push_back(
      MenuItem::entry(text(QStringLiteral("mi_set_up_presets")), MenuAction::showPresetHelp));
  add(MenuItem::submenuItem(text(QStringLiteral("mi_presets_title")), std::move(entries)));
}

// Gathers the repairs, the service commands and the manual refresh in one submenu. The two repair
// entries are built as named items first because their tooltips are set after entry() has made
// them.
void StatusMenu::addFirstAidSection() {
  MenuItems entries;
  entries.push_back(MenuItem::header(text(QStringLiteral("mi_first_aid"))));
  entries.push_back(
      MenuItem::entry(text(QStringLiteral("mi_view_onboarding")), MenuAction::showWelcomeTour));
  entries.push_back(
      MenuItem::entry(text(QStringLiteral("mi_fa_php_doctor")), MenuAction::openWarnings));
  entries.push_back(MenuItem::separator());
  // The alias version is passed as the label's argument and is an empty string when it is unknown.
  MenuItem fixValet = MenuItem::entry(text(QStringLiteral("mi_fix_my_valet"), {aliasVersion()}),
                                      MenuAction::fixMyValet);
  fixValet.toolTip = text(QStringLiteral("mi_fix_my_valet_tooltip"));
  entries.push_back(std::move(fixValet));
  MenuItem fixBrew = MenuItem::entry(text(QStringLiteral("mi_fix_brew_permissions")),
                                     MenuAction::fixHomebrewPermissions);
  fixBrew.toolTip = text(QStringLiteral("mi_fix_brew_permissions_tooltip"));
  entries.push_back(std::move(fixBrew));
  entries.push_back(MenuItem::separator());
  entries.push_back(MenuItem::header(text(QStringLiteral("mi_services"))));
  entries.push_back(MenuItem::entry(text(QStringLiteral("mi_restart_dnsmasq")),
                                    MenuAction::restartDnsMasq, command("d")));
  entries.push_back(MenuItem::entry(text(QStringLiteral("mi_restart_php_fpm")),
                                    MenuAction::restartPhpFpm, command("p")));
  entries.push_back(MenuItem::entry(text(QStringLiteral("mi_restart_nginx")),
                                    MenuAction::restartNginx, command("n")));
  entries.push_back(MenuItem::entry(text(QStringLiteral("mi_restart_valet_services")),
                                    MenuAction::restartValetServices, command("s")));
  // Shares the S key with the restart entry above and differs from it only by Shift, so both
  // modifiers have to be named here.
  entries.push_back(MenuItem::entry(
      text(QStringLiteral("mi_stop_valet_services")), MenuAction::stopValetServices,
      KeyEquivalent{QStringLiteral("s"), KeyEquivalent::command | KeyEquivalent::shift}));
  entries.push_back(MenuItem::separator());
  entries.push_back(MenuItem::header(text(QStringLiteral("mi_manual_actions"))));
  entries.push_back(MenuItem::entry(text(QStringLiteral("mi_php_refresh")),
                                    MenuAction::reloadCorvaneMenuInForeground, command("r")));
  add(MenuItem::submenuItem(text(QStringLiteral("mi_other")), std::move(entries)));
}

// Has no display setting of its own: whenever populate gets past its busy check, the preferences,
// update, about and quit entries are present.
void StatusMenu::addCoreItems() {
  addSeparator();
  add(MenuItem::entry(text(QStringLiteral("mi_preferences")), MenuAction::openPrefs, command(",")));
  add(MenuItem::entry(text(QStringLiteral("mi_check_for_updates")), MenuAction::checkForUpdates));
  addSeparator();
  add(MenuItem::entry(text(QStringLiteral("mi_about")), MenuAction::openAbout));
  add(MenuItem::entry(text(QStringLiteral("mi_quit")), MenuAction::terminateApp, command("q")));
}
