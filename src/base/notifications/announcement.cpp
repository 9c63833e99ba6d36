/*
 * Builds announcements by looking up a localised title and body and pairing them with the
 * preference that can silence them. Texts without parameters go through one helper; those carrying
 * a version, preset or site pass their values to the lookup themselves. The texts are fixed at
 * that moment, while the preference is only recorded here, not consulted.
 */
#include "base/notifications/announcement.h"

#include "base/text/localization.h"

namespace {

using enum PreferenceName;

// Serves only texts with nothing to fill in; the keys must be Latin-1.
Announcement fromKeys(const char* titleKey, const char* bodyKey, PreferenceName preference) {
  return {localized(QString::fromLatin1(titleKey)), localized(QString::fromLatin1(bodyKey)),
          preference};
}

}  // namespace

Announcement Announcement::versionChanged(const QString& version) {
  return {localized(QStringLiteral("notification.version_changed_title"), {version}),
          localized(QStringLiteral("notification.version_changed_desc"), {version}),
          notifyAboutVersionChange};
}

Announcement Announcement::servicesRestarted() {
  return fromKeys("notification.services_restarted", "notification.services_restarted_desc",
                  notifyAboutServices);
}

Announcement Announcement::servicesStopped() {
  return fromKeys("notification.services_stopped", "notification.services_stopped_desc",
                  notifyAboutServices);
}

// The preset's name goes into the body only; the title takes no value.
Announcement Announcement::presetApplied(const QString& presetName) {
  return {localized(QStringLiteral("notification.preset_applied_title")),
          localized(QStringLiteral("notification.preset_applied_desc"), {presetName}),
          notifyAboutPresets};
}

Announcement Announcement::presetReverted() {
  return fromKeys("notification.preset_reverted_title", "notification.preset_reverted_desc",
                  notifyAboutPresets);
}

Announcement Announcement::secureToggled(const QString& siteName, const QString& tld,
                                         bool secured) {
  // Looked up first, because the state is itself a localised text that becomes the description's
  // second value.
  const QString state = localized(secured ? QStringLiteral("domain_list.alerts_status_secure")
                                          : QStringLiteral("domain_list.alerts_status_unsecure"));
  // Site "shop" under "test" gives "shop.test" as the description's first value.
  return {localized(QStringLiteral("domain_list.alerts_status_changed.title")),
          localized(QStringLiteral("domain_list.alerts_status_changed.desc"),
                    {siteName + QLatin1Char('.') + tld, state}),
          notifyAboutSecureToggle};
}

Announcement Announcement::composerUpdated() {
  return fromKeys("alert.composer_success.title", "alert.composer_success.info",
                  notifyAboutGlobalComposerStatus);
}
