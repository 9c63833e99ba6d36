/*
 * Keeps the revert preset as a JSON file and as a shared copy in memory. Readers get the copy
 * alone, so a newly written file counts only once loadRollbackPreset has run. That call replaces
 * the copy on every path, with nothing when the file is missing or does not decode.
 */
#include "php/preset_helper.h"

#include "base/files/active_file_system.h"
#include "base/files/file_system_error.h"
#include "base/jobs/shared_snapshot.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/text/json_decoding.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

SharedSnapshot<const Preset>& rollback() {
  static SharedSnapshot<const Preset> snapshot;
  return snapshot;
}

std::optional<Preset> decodedSnapshot(const QString& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  // Valid JSON may also be an array, which object() would turn into an empty object, so it is
  // turned down here.
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return std::nullopt;
  }
  try {
    return Preset::fromJson(document.object());
  } catch (const JsonDecodeError&) {
    return std::nullopt;
  }
}

}  // namespace

const QString& PresetHelper::revertSnapshotName() {
  static const QString name = QStringLiteral("AutomaticRevertSnapshot");
  return name;
}

QString PresetHelper::revertSnapshotPath() {
  return Paths::homePath() + QStringLiteral("/.config/corvane/preset_revert.json");
}

std::optional<Preset> PresetHelper::rollbackPreset() {
  const std::shared_ptr<const Preset> preset = rollback().load();
  // The caller gets its own copy, so changing it does not touch the shared preset.
  return preset ? std::optional<Preset>(*preset) : std::nullopt;
}

void PresetHelper::setRollbackPreset(std::optional<Preset> preset) {
  rollback().store(preset ? std::make_shared<const Preset>(std::move(*preset)) : nullptr);
}

void PresetHelper::loadRollbackPreset() {
  const QString path = revertSnapshotPath();
  const auto files = ActiveFileSystem::shared();
  // No file simply means that there is nothing to revert, so this case gives no warning.
  if (!files->fileExists(path)) {
    setRollbackPreset(std::nullopt);
    return;
  }
  std::optional<Preset> preset;
  // A failed read leaves `preset` empty and so ends in the same warning as text that does not
  // decode.
  try {
    preset = decodedSnapshot(files->readString(path));
  } catch (const FileSystemError&) {
  }
  if (!preset) {
    Log::warning(QStringLiteral("The preset revert snapshot ") + path +
                 QStringLiteral(" could not be read; no revert is offered."));
  }
  setRollbackPreset(std::move(preset));
}

QString PresetHelper::encodedSnapshot(const Preset& preset) {
  const QByteArray json = QJsonDocument(preset.toJson()).toJson(QJsonDocument::Compact);
  // A "/" can only stand inside a JSON string, where "\/" means the same.
  return QString::fromUtf8(json).replace(QLatin1Char('/'), QStringLiteral("\\/"));
}
