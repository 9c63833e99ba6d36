/*
 * Calls the functions that ApplicationSetup hands to the main menu, as the menu would, and checks
 * what they set off. One test opens the about panel and closes it again. The other posts the same
 * notification twice, before and after the menu reports its status item, and reads from the log
 * where it went.
 */
#include "composition/application_setup.h"

#include "base/notifications/active_notification_poster.h"
#include "platform/desktop_notification_poster.h"
#include "support/captured_log.h"
#include "support/drain_main_thread.h"
#include "windows/about_panel.h"

#include <QDBusConnection>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ApplicationSetupTest, TheMenusAboutEntryShowsTheAboutPanel) {
  const MainMenuSeams seams = ApplicationSetup::menuSeams();
  ASSERT_TRUE(static_cast<bool>(seams.openAbout));
  seams.openAbout();
  ASSERT_NE(AboutPanel::existing(), nullptr);
  EXPECT_TRUE(AboutPanel::existing()->isVisible());
  AboutPanel::existing()->close();
}

// Without a notification service the status item shows the notification, once the menu has
// handed it over.
TEST(ApplicationSetupTest, TheStatusItemShowsNotificationsWhereTheDesktopHasNoService) {
  const QString busName = QStringLiteral("corvane-setup-test-no-bus");
  // The socket path does not exist, so the connection fails whatever notification service the
  // machine running the test has.
  const auto poster = std::make_shared<DesktopNotificationPoster>([busName] {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/corvane-bus"),
                                         busName);
  });
  const ActiveNotificationPoster::Override guard(poster);
  QSystemTrayIcon statusItem;
  QPixmap picture(16, 16);
  picture.fill(Qt::black);
  statusItem.setIcon(QIcon(picture));
  statusItem.show();
  const auto post = [&poster] {
    CapturedLog log(Log::Verbosity::performance);
    poster->post({QStringLiteral("ID"), QStringLiteral("Preset applied"), QStringLiteral("On.")});
    // Work that the post leaves for the main thread has to run while the log is still being
    // captured.
    drainMainThread();
    return log.qText();
  };

  EXPECT_TRUE(post().contains(QStringLiteral("there is no tray icon to show it on")));
  ApplicationSetup::menuSeams().statusItemMade(statusItem);
  const QString shown = post();
  // Qt keeps the connection under its name for the whole process, so it is dropped by that name.
  QDBusConnection::disconnectFromBus(busName);
  EXPECT_TRUE(shown.contains(QStringLiteral("shown on the tray icon"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("[E]"))) << shown.toStdString();
}

}  // namespace
