#pragma once

#include "base/settings/preset.h"
#include "php/preset_environment.h"

#include <memory>

// Applies presets to the PHP set-up: first a revert snapshot of what the preset will overwrite,
// then the version switch, the ini values and the extension states, then the PHP-FPM restart
// and the notification. Every operation blocks on the switch, the file edits and the shell:
// background jobs only.
class PresetApplier {
public:
  // Works on the shared PHP environment.
  PresetApplier();
  explicit PresetApplier(std::shared_ptr<PresetEnvironment> environment);

  // Never fails; true when the preset was applied. A preset whose version is not installed, whose
  // switch another switch or the start-up repair holds up, or whose snapshot cannot be written,
  // changes nothing, says why (a log line, and an alert for the missing version) and leaves the
  // earlier revert snapshot in place (or, when the write failed, offers none): false.
  bool apply(const Preset& preset) const;

  // Writes the snapshot that undoes `preset` on the set-up as it is now. False, with an error
  // line, when it could not be written.
  bool persistRevert(const Preset& preset) const;

  // The preset that puts back what `preset` would change on the set-up as it is now.
  Preset revertSnapshotFor(const Preset& preset) const;

private:
  // Whether `preset` names a version that is neither linked nor installed; tells the user so.
  bool refusesUnavailableVersion(const Preset& preset) const;
  void applyConfiguration(const Preset& preset) const;
  void applyExtensions(const Preset& preset) const;
  void announce(const Preset& preset) const;

  std::shared_ptr<PresetEnvironment> environment;
};
