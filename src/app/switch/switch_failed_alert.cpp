/*
 * Builds a modal two-button alert with the version filled into its title and information text, and
 * reduces the response to a yes or no.
 */
#include "app/switch/switch_failed_alert.h"

#include "base/alerts/better_alert.h"

bool SwitchFailedAlert::show(const QString& version) {
  const int response =
      BetterAlert()
          .withInformation(AlertText(QStringLiteral("alert.php_switch_failed.title"), {version}),
                           AlertText(QStringLiteral("alert.php_switch_failed.info"), {version}),
                           AlertText(QStringLiteral("alert.php_switch_failed.desc"), QStringList()))
          .withPrimary("alert.php_switch_failed.confirm")
          .withSecondary("alert.php_switch_failed.cancel")
          .show();
  // A response other than the first button counts as a refusal.
  return response == ModalResponse::firstButton;
}
