#include "php/preset_environment.h"

#include "base/jobs/jobs.h"
#include "base/log.h"
#include "php/active_php_installation.h"
#include "php/internal_switcher.h"
#include "php/main_menu_protocol.h"
#include "php/php_busy_claim.h"
#include "php/php_env.h"
#include "php/php_switcher_delegate.h"

#include <optional>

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

  // The status menu's switch, awaited: busy while it runs, the linked installation read anew
  // afterwards, and the menu (when it is the delegate) told on the main thread, which validates
  // the switch. Refused, with a log line, while another operation relinks versions.
  void switchAndWait(const QString& version) override {
    PhpEnv& php = PhpEnv::shared();
    std::optional<PhpBusyClaim> claim(std::in_place, php);
    if (!*claim) {
      Log::info(QStringLiteral("Another operation is switching PHP versions, so the switch to ") +
                version + QStringLiteral(" is not started."));
      return;
    }
    const auto menu = ActiveMainMenu::shared();
    menu->setBusyImage();
    if (const auto delegate = php.delegate()) {
      Jobs::onMainThreadAndWait([delegate] { delegate->switchDidStart(); });
    }
    menu->refreshIcon();
    menu->rebuildMenu();
    InternalSwitcher().performSwitch(version);
    php.setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
    claim.reset();
    if (const auto delegate = php.delegate()) {
      Jobs::onMainThreadAndWait([delegate, version] { delegate->switchDidComplete(version); });
    }
  }
};

}  // namespace

std::shared_ptr<PresetEnvironment> PresetEnvironment::shared() {
  static const auto environment = std::make_shared<SharedPresetEnvironment>();
  return environment;
}
