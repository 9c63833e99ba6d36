#include "php/preset_environment.h"

#include "base/log.h"
#include "php/active_php_installation.h"
#include "php/php_env.h"

namespace {

class SharedPresetEnvironment : public PresetEnvironment {
public:
  std::optional<QString> currentVersion() const override {
    const auto installation = PhpEnv::shared().currentInstall();
    if (!installation || !installation->version()) {
      return std::nullopt;
    }
    return installation->version()->shortText();
  }

  IniFiles currentIniFiles() const override {
    const auto installation = PhpEnv::shared().currentInstall();
    return installation ? installation->iniFiles() : IniFiles();
  }

  QStringList availablePhpVersions() const override {
    return PhpEnv::shared().availablePhpVersions();
  }

  void switchAndWait(const QString& version) override {
    Log::error(QStringLiteral("Cannot switch to PHP ") + version +
               QStringLiteral(": the global switch is not part of this build."));
  }
};

}  // namespace

std::shared_ptr<PresetEnvironment> PresetEnvironment::shared() {
  static const auto environment = std::make_shared<SharedPresetEnvironment>();
  return environment;
}
