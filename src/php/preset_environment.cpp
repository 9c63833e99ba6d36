#include "php/preset_environment.h"

#include "homebrew/valet_service_commands.h"
#include "php/active_php_installation.h"
#include "php/global_switch.h"
#include "php/php_env.h"

#include <utility>

#include <optional>

namespace {

class SharedPresetEnvironment : public PresetEnvironment {
public:
  std::optional<QString> currentVersion() const override {
    // Held in a local, so the check and the read use the same installation even if a switch
    // replaces it in between.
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

  PhpBusyClaim claimSwitch() override { return GlobalSwitch().claim(); }

  void switchAndWait(const QString& version, PhpBusyClaim claim) override {
    GlobalSwitch().switchAndWait(version, std::move(claim));
  }

  void restartPhpFpmAndWait() override { ValetServiceCommands::restartPhpFpm(); }
};

}  // namespace

std::shared_ptr<PresetEnvironment> PresetEnvironment::shared() {
  static const auto environment = std::make_shared<SharedPresetEnvironment>();
  return environment;
}
