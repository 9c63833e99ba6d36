/*
 * Changes the configuration of the linked PHP when an entry is chosen, asking questions in the
 * handler and doing the file work in jobs. Both Xdebug entries go through writeXdebugMode(), which
 * takes a function from the old value to the new one, and both preset entries share one
 * PresetApplication. After a successful Xdebug write the dispatcher itself is asked to restart
 * PHP-FPM, so that action needs a route as well, which MenuActionRoutes installs. The stored
 * revert lives in PresetHelper and is read, applied and then cleared.
 */
#include "menu/actions/menu_configuration_routes.h"

#include "app/ui_interfaces/url_opener.h"
#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/settings/preferences.h"
#include "base/text/constants.h"
#include "base/text/localization.h"
#include "menu/actions/menu_dispatcher.h"
#include "menu/actions/menu_service_actions.h"
#include "menu/main_menu.h"
#include "menu/main_menu_seams.h"
#include "php/ini_file_lookup.h"
#include "php/php_env.h"
#include "php/php_extension.h"
#include "php/preset_applier.h"
#include "php/preset_helper.h"
#include "php/preset_texts.h"
#include "php/xdebug.h"

#include <QPointer>

#include <functional>
#include <utility>

namespace {

using PresetApplication = std::function<bool(const Preset&)>;

const QString xdebugModeKey = QStringLiteral("xdebug.mode");

// A seam that is set takes the place of the real applier. The function is returned by value, so it
// does not depend on the seams object staying alive. Its bool tells whether the preset was
// applied, which rollbackPreset() relies on.
PresetApplication presetApplication(const MainMenuSeams& seams) {
  if (seams.applyPreset) {
    return seams.applyPreset;
  }
  return [](const Preset& preset) { return PresetApplier().apply(preset); };
}

// The new value is made from the file as it is on disk now, so an edit made since the menu was
// built is neither lost nor undone. The write blocks, so it runs in a job; the menu and PHP-FPM
// follow only a write that succeeded. A value that stays as it is (everything already off) is
// nothing to write and no failure.
void writeXdebugMode(const QPointer<MainMenu>& menu, const PhpEnv& php,
                     std::function<QString(const QString& value)> newValue) {
  const auto installation = php.currentInstall();
  // PHP lets a later ini file override an earlier one, so the last file with the key is the one
  // whose value counts.
  const auto file =
      installation ? lastIniFileWithKey(installation->iniFiles(), xdebugModeKey) : nullptr;
  if (!file) {
    Log::info(QStringLiteral("xdebug.mode could not be found in any .ini file, aborting."));
    return;
  }
  Jobs::run(
      [file, newValue = std::move(newValue)] {
        file->reload();
        const auto entry = file->get(xdebugModeKey);
        // The key was found when the file was looked up but may be gone after the reload. Throwing
        // makes the job fail, so the failure is logged and neither the menu nor PHP-FPM is
        // touched.
        if (!entry) {
          throw PhpConfigurationFile::ReplacementError(
              PhpConfigurationFile::ReplacementErrors::missingKey);
        }
        const QString value = newValue(entry->value);
        // Turning all modes off when the file reads "off" gives "off" again, so the job returns
        // false and the file is not written. If it reads "debug", the new value "off" differs, is
        // written, and the job returns true.
        if (value == entry->value) {
          return false;
        }
        file->replace(xdebugModeKey, value);
        return true;
      },
      menu,
      [menu, path = file->filePath()](JobOutcome<bool> written) {
        if (!written.succeeded()) {
          return;
        }
        if (!written.value()) {
          Log::info(QStringLiteral("xdebug.mode in ") + path +
                    QStringLiteral(" already reads as asked; nothing was changed."));
          return;
        }
        Log::performance(QStringLiteral("Refreshing menu..."));
        // The menu was also given as the job's receiver, unlike in rollbackPreset(), which names
        // no receiver and checks the pointer before using it.
        menu->rebuildMenu();
        // Going through the dispatcher starts the restart in a background job of its own, just as
        // if its entry had been chosen, so this callback does not wait for it.
        menu->dispatcher().perform(MenuAction::restartPhpFpm, {});
      },
      JobFailure::loggedAs(QStringLiteral("There was an issue replacing `xdebug.mode` in ") +
                           file->filePath()));
}

void toggleExtension(const MenuPayload& payload) {
  const auto* chosen = std::get_if<ExtensionPayload>(&payload);
  const std::shared_ptr<PhpExtension> extension = chosen ? chosen->extension : nullptr;
  // Read before the job starts, so changing the preference while the toggle runs does not affect
  // this restart.
  const bool restart =
      Preferences::shared().isEnabled(PreferenceName::autoServiceRestartAfterExtensionToggle);
  Jobs::detach([extension, restart, service = ActiveMenuServiceActions::shared()] {
    // The toggle and the restart share one job to keep their order: PHP-FPM reads its ini files
    // when it starts, so a restart before the toggle would miss the change.
    if (extension) {
      extension->toggle();
    }
    if (restart) {
      service->restartPhpFpm();
    }
  });
}

void togglePreset(const MenuPayload& payload, const PresetApplication& apply) {
  const auto* chosen = std::get_if<PresetPayload>(&payload);
  if (!chosen) {
    Log::warning(QStringLiteral("A preset entry was chosen that carries no preset."));
    return;
  }
  // The preset is copied into the job, which therefore does not depend on the entry surviving a
  // rebuild of the menu.
  Jobs::detach([apply, preset = chosen->preset] { apply(preset); });
}

QString revertText(const Preset& revert) {
  const QString description = revertDescription(revert);
  // A revert without anything to describe gets a fixed text, so the question never shows a blank
  // where the changes belong.
  return description.isEmpty() ? localized(QStringLiteral("alert.preset_description.empty"))
                               : description;
}

void rollbackPreset(const QPointer<MainMenu>& menu, const PresetApplication& apply) {
  const std::optional<Preset> revert = PresetHelper::rollbackPreset();
  if (!revert) {
    return;
  }
  bool confirmed = false;
  BetterAlert()
      .withInformation(
          "alert.revert_description.title",
          AlertText(QStringLiteral("alert.revert_description.subtitle"), {revertText(*revert)}))
      .withSecondary("alert.revert_description.cancel")
      .withPrimary("alert.revert_description.ok",
                   [&confirmed](BetterAlertVC& shown) {
                     confirmed = true;
                     shown.closeWithResponse(1);
                   })
      .show();
  if (!confirmed) {
    return;
  }
  // Read again: the snapshot may have changed while the question was up. The revert is used up
  // only once it was applied; refused (another switch runs, its version is gone), it stays offered.
  Jobs::run(
      [apply] {
        const std::optional<Preset> current = PresetHelper::rollbackPreset();
        // A snapshot that has gone in the meantime gives false without calling apply, and is then
        // handled like a refusal.
        return current && apply(*current);
      },
      // The revert is settled whether or not the menu is still there to show it.
      Jobs::noReceiver,
      [menu](JobOutcome<bool> done) {
        // A job that threw has no value and counts as false here, so the revert is kept in that
        // case too.
        if (done.valueOr(false)) {
          PresetHelper::setRollbackPreset(std::nullopt);
        } else {
          Log::warning(
              QStringLiteral("The revert to the previous configuration was not completed; it is "
                             "still offered in the menu."));
        }
        if (menu) {
          menu->rebuildMenu();
        }
      },
      JobFailure::logged(QStringLiteral("The revert stopped: ")));
}

void showPresetHelp() {
  BetterAlert()
      .withInformation("preset_help_title", "preset_help_info", "preset_help_desc")
      .withPrimary("generic.ok")
      .withTertiary(QString(),
                    [](BetterAlertVC& shown) {
                      ActiveUrlOpener::shared()->open(Constants::faqUrl());
                      shown.closeWithResponse(1);
                    })
      .show();
}

}  // namespace

void MenuConfigurationRoutes::install(MenuDispatcher& routes, MainMenu& menu, PhpEnv& php,
                                      const MainMenuSeams& seams) {
  const QPointer<MainMenu> target(&menu);
  // Chosen once and copied into both preset handlers, so toggling and reverting apply a preset in
  // the same way.
  const PresetApplication apply = presetApplication(seams);
  routes.route(MenuAction::disableAllXdebugModes, [target, &php](const MenuPayload&) {
    writeXdebugMode(target, php, [](const QString& value) {
      // A value that already means off is handed back as it is spelled, which writeXdebugMode()
      // takes as nothing to write.
      return Xdebug::isOff(value) ? value : QStringLiteral("off");
    });
  });
  routes.route(MenuAction::toggleXdebugMode, [target, &php](const MenuPayload& payload) {
    const auto* chosen = std::get_if<XdebugModePayload>(&payload);
    if (!chosen) {
      return;
    }
    Log::info(QStringLiteral("Switching Xdebug to mode: ") + chosen->mode);
    writeXdebugMode(target, php, [mode = chosen->mode](const QString& value) {
      // The mode comes from the chosen entry, but it is toggled in the value just read from disk,
      // so other modes added to the file since are taken into account.
      return Xdebug::toggledModeValue(value, mode);
    });
  });
  routes.route(MenuAction::toggleExtension, &toggleExtension);
  routes.route(MenuAction::togglePreset,
               [apply](const MenuPayload& payload) { togglePreset(payload, apply); });
  routes.route(MenuAction::rollbackPreset,
               [target, apply](const MenuPayload&) { rollbackPreset(target, apply); });
  routes.route(MenuAction::showPresetHelp, [](const MenuPayload&) { showPresetHelp(); });
}
