/*
 * Checks the way of a notification from an announcement to the poster that would show it. A table
 * pairs each announcement with its expected texts and the preference that gates it, and the main
 * test sends each row twice: once with only that preference on, once with only that one off. In
 * the fixture's tests a recording poster stands in as the active one and preferences are kept in
 * memory, so the outcome is read from what was recorded. The last test does without the fixture
 * and looks at the log line instead.
 */
#include "base/notifications/local_notification.h"

#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/notifications/active_notification_poster.h"
#include "base/notifications/announcement.h"
#include "support/in_memory_shared_preferences.h"
#include "support/recording_notification_poster.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

#include <array>
#include <functional>
#include <thread>

namespace {

using enum PreferenceName;

// The preferences that setNotificationPreferences switches. One left out would keep its value
// during the gating test, so an announcement wrongly tied to it could go unnoticed.
// notifyAboutPhpFpmRestart gates no row of the table and serves only as one of the others.
constexpr std::array notificationPreferences{
    notifyAboutVersionChange, notifyAboutPhpFpmRestart, notifyAboutServices,
    notifyAboutPresets,       notifyAboutSecureToggle,  notifyAboutGlobalComposerStatus,
};

// `make` is a function, so the announcement is built while its row runs, under that row's trace,
// and not while the table is set up.
struct AnnouncementCase {
  const char* name;
  std::function<Announcement()> make;
  QString title;
  QString body;
  PreferenceName preference;
};

const std::vector<AnnouncementCase>& announcementCases() {
  static const std::vector<AnnouncementCase> cases{
      {.name = "version changed",
       .make = [] { return Announcement::versionChanged(QStringLiteral("8.1")); },
       .title = QStringLiteral("PHP 8.1 is now active"),
       .body = QStringLiteral("Your global PHP version has been switched to PHP 8.1."),
       .preference = notifyAboutVersionChange},
      {.name = "services restarted",
       .make = [] { return Announcement::servicesRestarted(); },
       .title = QStringLiteral("Valet services restarted"),
       .body = QStringLiteral("dnsmasq, PHP-FPM and nginx have been restarted."),
       .preference = notifyAboutServices},
      {.name = "services stopped",
       .make = [] { return Announcement::servicesStopped(); },
       .title = QStringLiteral("Valet services stopped"),
       .body =
           QStringLiteral("PHP-FPM, nginx and dnsmasq have been stopped. Your sites are offline "
                          "until you start them again."),
       .preference = notifyAboutServices},
      // A name that looks like a placeholder is shown as it is.
      {.name = "preset applied",
       .make = [] { return Announcement::presetApplied(QStringLiteral("Legacy %2")); },
       .title = QStringLiteral("Preset applied"),
       .body = QStringLiteral("The preset \u201cLegacy %2\u201d has been applied."),
       .preference = notifyAboutPresets},
      {.name = "preset reverted",
       .make = [] { return Announcement::presetReverted(); },
       .title = QStringLiteral("Preset reverted"),
       .body = QStringLiteral("The configuration from before the last preset has been restored."),
       .preference = notifyAboutPresets},
      {.name = "site secured",
       .make =
           [] {
             // Site and domain arrive separately and are joined with a dot: "shop" and "test" give
             // "shop.test". The flag changes only the last word of the body; the title is the same
             // for both values.
             return Announcement::secureToggled(QStringLiteral("shop"), QStringLiteral("test"),
                                                true);
           },
       .title = QStringLiteral("HTTPS status changed"),
       .body = QStringLiteral("shop.test is now secured."),
       .preference = notifyAboutSecureToggle},
      {.name = "site unsecured",
       .make =
           [] {
             return Announcement::secureToggled(QStringLiteral("blog"), QStringLiteral("local"),
                                                false);
           },
       .title = QStringLiteral("HTTPS status changed"),
       .body = QStringLiteral("blog.local is now unsecured."),
       .preference = notifyAboutSecureToggle},
      {.name = "composer updated",
       .make = [] { return Announcement::composerUpdated(); },
       .title = QStringLiteral("Composer packages updated"),
       .body = QStringLiteral("Your global Composer packages have been updated."),
       .preference = notifyAboutGlobalComposerStatus},
  };
  return cases;
}

// Every notification preference on or off, except `except`, which gets the other value.
std::vector<std::unique_ptr<ScopedPreference>> setNotificationPreferences(bool value,
                                                                          PreferenceName except) {
  // The caller must keep the returned vector in a named variable while it sends: a discarded
  // result would destroy the guards before the send.
  std::vector<std::unique_ptr<ScopedPreference>> guards;
  for (const PreferenceName name : notificationPreferences) {
    // With value false and except notifyAboutServices, that one is set to true and the other five
    // to false.
    guards.push_back(std::make_unique<ScopedPreference>(name, name == except ? !value : value));
  }
  return guards;
}

class LocalNotificationTest : public testing::Test {
protected:
  void SetUp() override { inMemorySharedPreferences(); }

  std::shared_ptr<RecordingNotificationPoster> poster =
      std::make_shared<RecordingNotificationPoster>();
  // Declared after `poster` because it is initialised from it; members are built in the order of
  // declaration.
  ActiveNotificationPoster::Override installed{poster};
};

TEST_F(LocalNotificationTest, EachAnnouncementHasItsTextsAndIsGatedByItsOwnPreferenceOnly) {
  for (const AnnouncementCase& row : announcementCases()) {
    SCOPED_TRACE(row.name);
    const Announcement announcement = row.make();
    EXPECT_EQ(announcement.title, row.title);
    EXPECT_EQ(announcement.body, row.body);
    EXPECT_EQ(announcement.preference, row.preference);
    // One poster serves all rows and keeps what earlier ones posted, so counts are compared with
    // this start: the first row goes from 0 to 1, the second from 1 to 2.
    const auto before = poster->notifications().size();

    {
      // The inner block ends these guards before the opposite set is made, so the two never
      // overlap.
      const auto onlyThisOn = setNotificationPreferences(false, row.preference);
      LocalNotification::send(announcement);
    }
    const auto posted = poster->notifications();
    // Must stop the test on a mismatch, since back() on an empty list is undefined.
    ASSERT_EQ(posted.size(), before + 1);
    EXPECT_EQ(posted.back().title, row.title);
    EXPECT_EQ(posted.back().body, row.body);

    {
      // With the other five on, a post here would show that the announcement listens to a wrong
      // preference.
      const auto onlyThisOff = setNotificationPreferences(true, row.preference);
      LocalNotification::send(announcement);
    }
    EXPECT_EQ(poster->notifications().size(), before + 1);
  }
}

TEST_F(LocalNotificationTest, TheSubtitleIsTheBodyAndEveryPostIsANewNotification) {
  const ScopedPreference on(notifyAboutServices, true);
  LocalNotification::send(QStringLiteral("Title"), QStringLiteral("Subtitle"), notifyAboutServices);
  LocalNotification::send(QStringLiteral("Title"), QStringLiteral("Subtitle"), notifyAboutServices);

  const auto posted = poster->notifications();
  ASSERT_EQ(posted.size(), 2u);
  const QRegularExpression uuid(
      QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
  for (const UserNotification& notification : posted) {
    EXPECT_EQ(notification.title, QStringLiteral("Title"));
    EXPECT_EQ(notification.body, QStringLiteral("Subtitle"));
    EXPECT_TRUE(uuid.match(notification.identifier).hasMatch())
        << qPrintable(notification.identifier);
  }
  // Title and body are equal in both posts, so the identifier alone tells them apart.
  EXPECT_NE(posted[0].identifier, posted[1].identifier);
}

TEST_F(LocalNotificationTest, MayBeSentFromABackgroundJob) {
  const ScopedPreference on(notifyAboutPresets, true);
  // get() blocks this thread without running its event loop, so a send that waited for the main
  // thread would hang here. It also ensures the job has ended before the poster is read.
  Jobs::run([] { LocalNotification::send(Announcement::presetReverted()); }).get();

  ASSERT_EQ(poster->notifications().size(), 1u);
  EXPECT_EQ(poster->notifications().front().title, QStringLiteral("Preset reverted"));
}

TEST(ActiveNotificationPosterTest, WithoutAnInstalledPosterANotificationIsOnlyLogged) {
  const auto before = Log::shared().verbosity();
  // The line has to pass the log's verbosity to be printed. The log is shared by the process, so
  // the earlier level is put back before the check.
  Log::shared().setVerbosity(Log::Verbosity::info);
  testing::internal::CaptureStdout();
  ActiveNotificationPoster::shared()->post(
      {QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Body")});
  const std::string printed = testing::internal::GetCapturedStdout();
  Log::shared().setVerbosity(before);

  // Compares the whole output, so one extra line would fail; the identifier "ID" does not appear
  // in it.
  EXPECT_EQ(printed, "No notification poster is installed; not shown: Title (Body)\n");
}

}  // namespace
