#include "php/preset_applier.h"

#include "base/alerts/better_alert.h"
#include "base/files/active_file_system.h"
#include "base/files/file_system_error.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/notifications/announcement.h"
#include "base/notifications/local_notification.h"
#include "base/process/active_shell.h"
#include "php/php_configuration_file.h"
#include "php/php_extension.h"
#include "php/preset_helper.h"
#include "php/ui_interfaces/main_menu_protocol.h"

#include <optional>
#include <utility>

namespace {

void showUnavailableVersionAlert(const QString& version, const QStringList& available) {
  // The callers run on background jobs, so the alert is passed to the main thread; it captures
  // copies and does not depend on the caller's strings.
  Jobs::onMainThread([version, available] {
    BetterAlert()
        .withInformation(
            QStringLiteral("alert.php_switch_unavailable.title"),
            AlertText(QStringLiteral("alert.php_switch_unavailable.subtitle"), {version}),
            AlertText(QStringLiteral("alert.php_switch_unavailable.info"),
                      {version, available.join(QStringLiteral(", "))}))
        .withPrimary(QStringLiteral("alert.php_switch_unavailable.ok"))
        .show();
  });
}

// A preset chosen while the PHP versions are being switched or repaired is refused; the user who
// chose it is told, the revert's chooser that it is still offered.
void showBusyAlert(const Preset& preset) {
  const bool revert = preset.name == PresetHelper::revertSnapshotName();
  Jobs::onMainThread([revert, name = preset.name] {
    BetterAlert()
        .withInformation(revert ? AlertText(QStringLiteral("alert.preset_busy.revert_title"))
                                : AlertText(QStringLiteral("alert.preset_busy.title"), {name}),
                         AlertText(revert ? QStringLiteral("alert.preset_busy.revert_subtitle")
                                          : QStringLiteral("alert.preset_busy.subtitle")))
        .withPrimary(QStringLiteral("alert.preset_busy.ok"))
        .show();
  });
}

}  // namespace

PresetApplier::PresetApplier() : PresetApplier(PresetEnvironment::shared()) {
}

PresetApplier::PresetApplier(std::shared_ptr<PresetEnvironment> environment)
    : environment(std::move(environment)) {
}

bool PresetApplier::apply(const Preset& preset) const {
  // Checked before the snapshot is written, so a preset that cannot apply keeps the revert of the
  // one applied before.
  if (refusesUnavailableVersion(preset)) {
    environment->restartPhpFpmAndWait();
    return false;
  }
  std::optional<PhpBusyClaim> claim;
  if (preset.version && *preset.version != environment->currentVersion()) {
    claim.emplace(environment->claimSwitch());
    if (!*claim) {
      Log::warning(QStringLiteral("The preset \"") + preset.name +
                   QStringLiteral("\" was not applied: another switch or repair of the PHP "
                                  "versions is running; nothing was changed."));
      showBusyAlert(preset);
      return false;
    }
  }
  if (!persistRevert(preset)) {
    // An older snapshot on disk would undo some other preset: offer none rather than that one,
    // and change nothing that no snapshot could undo.
    PresetHelper::setRollbackPreset(std::nullopt);
    ActiveMainMenu::shared()->rebuildMenu();
    return false;
  }
  if (claim) {
    environment->switchAndWait(*preset.version, std::move(*claim));
  } else if (preset.version) {
    Log::info(QStringLiteral("The version we are supposed to switch to is already active."));
  }
  applyConfiguration(preset);
  applyExtensions(preset);
  PresetHelper::loadRollbackPreset();
  environment->restartPhpFpmAndWait();
  // The revert entry the menu shows follows the snapshot just loaded.
  ActiveMainMenu::shared()->rebuildMenu();
  announce(preset);
  return true;
}

bool PresetApplier::refusesUnavailableVersion(const Preset& preset) const {
  // A preset that needs no switch passes without a look at the installed versions.
  if (!preset.version || *preset.version == environment->currentVersion()) {
    return false;
  }
  const QStringList available = environment->availablePhpVersions();
  if (available.contains(*preset.version)) {
    return false;
  }
  Log::warning(QStringLiteral("The preset \"") + preset.name + QStringLiteral("\" asks for PHP ") +
               *preset.version + QStringLiteral(", which is not installed; nothing was changed."));
  showUnavailableVersionAlert(*preset.version, available);
  return true;
}

void PresetApplier::applyConfiguration(const Preset& preset) const {
  for (auto entry = preset.configuration.constBegin(); entry != preset.configuration.constEnd();
       ++entry) {
    const QString& key = entry.key();
    // An entry without a value, as revertSnapshotFor records when the file gave none, counts as
    // empty text.
    const QString value = entry.value().value_or(QString());
    // The same lookup as in revertSnapshotFor, so when no switch lies between them, the value
    // saved and the value overwritten come from the same file.
    const auto file = lastIniFileWithKey(environment->currentIniFiles(), key);
    if (!file) {
      Log::warning(QStringLiteral("No ini file holds ") + key +
                   QStringLiteral(", so the preset's value for it was left out."));
      continue;
    }
    Log::info(QStringLiteral("Setting config value ") + key + QStringLiteral(" in ") +
              file->filePath());
    const std::optional<PhpConfigurationFile::ConfigValue> present = file->get(key);
    if (present && present->value == value) {
      // Nothing to write (a revert records every key, changed or not): not a failure.
      continue;
    }
    // A failed write costs only this key: it is logged, and the remaining keys are still written.
    try {
      file->replace(key, value);
    } catch (const std::exception&) {
      Log::error(QStringLiteral("Setting ") + key + QStringLiteral(" to ") + value +
                 QStringLiteral(" failed."));
    }
  }
}

void PresetApplier::applyExtensions(const Preset& preset) const {
  for (auto entry = preset.extensions.constBegin(); entry != preset.extensions.constEnd();
       ++entry) {
    // Separates a name that no ini file loads, which is logged, from one that is already in the
    // wanted state, which passes silently.
    bool known = false;
    std::shared_ptr<PhpExtension> unwanted;
    for (const auto& extension : allExtensions(environment->currentIniFiles())) {
      if (extension->name() != entry.key()) {
        continue;
      }
      known = true;
      if (extension->enabled() != entry.value()) {
        unwanted = extension;
        break;
      }
    }
    if (!known) {
      Log::warning(QStringLiteral("No ini file loads the extension ") + entry.key() +
                   QStringLiteral(", so the preset's state for it was left out."));
    } else if (unwanted) {
      // Only the first line is switched: a second line of the same name stays as the user has it.
      Log::info(QStringLiteral("Toggling extension ") + unwanted->name() + QStringLiteral(" in ") +
                unwanted->file());
      unwanted->toggle();
    }
  }
}

void PresetApplier::announce(const Preset& preset) const {
  // A revert is applied as a preset too and is told apart only by its reserved name, so a preset
  // with that name is announced as a revert.
  const Announcement announcement = preset.name == PresetHelper::revertSnapshotName()
                                        ? Announcement::presetReverted()
                                        : Announcement::presetApplied(preset.name);
  Jobs::onMainThread([announcement] { LocalNotification::send(announcement); });
}

Preset PresetApplier::revertSnapshotFor(const Preset& preset) const {
  Preset snapshot;
  snapshot.name = PresetHelper::revertSnapshotName();
  const std::optional<QString> current = environment->currentVersion();
  // With 8.3 linked, a preset for 8.1 records 8.3, while one for 8.3 records no version, so that
  // undoing it does not switch.
  if (preset.version && preset.version != current) {
    // Without a readable linked version there is nothing to switch back to.
    snapshot.version = current;
  }
  const IniFiles files = environment->currentIniFiles();
  const auto extensions = allExtensions(files);
  for (auto entry = preset.extensions.constBegin(); entry != preset.extensions.constEnd();
       ++entry) {
    for (const auto& extension : extensions) {
      const bool enabled = extension->enabled();
      // Only states the preset would flip are recorded: an extension that is on while the preset
      // wants it off is saved as true. Several lines of one name cannot clash, since each state
      // that differs from the wanted one is the same value.
      if (extension->name() == entry.key() && enabled != entry.value()) {
        snapshot.extensions.insert(entry.key(), enabled);
      }
    }
  }
  for (auto entry = preset.configuration.constBegin(); entry != preset.configuration.constEnd();
       ++entry) {
    const auto file = lastIniFileWithKey(files, entry.key());
    // A key that no ini file holds has no old value to put back, so it is left out.
    if (!file) {
      continue;
    }
    const std::optional<PhpConfigurationFile::ConfigValue> value = file->get(entry.key());
    snapshot.configuration.insert(entry.key(),
                                  value ? std::optional<QString>(value->value) : std::nullopt);
  }
  return snapshot;
}

bool PresetApplier::persistRevert(const Preset& preset) const {
  // Every snapshot goes to the same path, so only the preset applied last can be undone. Applying
  // the revert itself passes through here as well and leaves a snapshot that undoes the revert.
  const QString text = PresetHelper::encodedSnapshot(revertSnapshotFor(preset));
  // The folder may not exist yet. The outcome of this command is not looked at; the write below
  // decides.
  ActiveShell::shared()->runQuietly(QStringLiteral("mkdir -p ~/.config/corvane"));
  const QString path = PresetHelper::revertSnapshotPath();
  try {
    ActiveFileSystem::shared()->writeString(path, text);
    return true;
  } catch (const FileSystemError& error) {
    Log::error(QStringLiteral("The preset revert snapshot could not be written to ") + path +
               QStringLiteral(" (") + QString::fromUtf8(error.what()) +
               QStringLiteral("); the preset was not applied."));
    return false;
  }
}
