#pragma once

#include "base/settings/preset.h"

#include <QString>

#include <optional>

// The revert snapshot: the preset that undoes the last applied one, kept in a file so that the
// revert survives a restart, and the copy of it the status menu offers.
class PresetHelper {
public:
  // The name of the snapshot preset; a preset of this name counts as a revert.
  static const QString& revertSnapshotName();
  // The snapshot file under the home folder of the active file system.
  static QString revertSnapshotPath();

  // The snapshot as last loaded, or nothing: the status menu offers a revert while it holds one.
  // Any thread.
  static std::optional<Preset> rollbackPreset();
  static void setRollbackPreset(std::optional<Preset> preset);

  // Reads the snapshot file into rollbackPreset; a missing file or one that does not decode
  // (cut short, or of another layout) leaves nothing, the latter with a warning. Blocks on the
  // file system.
  static void loadRollbackPreset();

  // The preset as the snapshot file holds it: compact JSON, "/" written as "\/".
  static QString encodedSnapshot(const Preset& preset);
};
