/*
 * Checks what becomes of a posted notification: it goes out as a Notify call on a D-Bus session
 * bus, falls back to the tray callback, or ends as one error line in the log. The bus tests run
 * the poster against a fake service over a private bus, each side with its own connection, so
 * calls and answers really travel. The tests without a bus give the poster a connection that
 * cannot be made. Delivery is asynchronous, so each test of the poster pumps the main thread's
 * events before it looks at what the service, the tray or the log received.
 */
#include "platform/desktop_notification_poster.h"

#include "base/jobs/jobs.h"
#include "base/log.h"
#include "support/pump_events.h"

#include "support/captured_log.h"
#include "support/private_bus.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString servicePath = QStringLiteral("/org/freedesktop/Notifications");
// A hang guard: answers on a private bus take milliseconds.
constexpr std::chrono::seconds busTimeOut{20};

struct NotifyCall {
  QString appName;
  uint replacesId;
  QString appIcon;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
  int expireTimeout;
};

// The desktop's notification service as far as the poster uses it. With a refusal set, it
// answers every call with that error.
class FakeNotificationService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
  std::vector<NotifyCall> calls;
  QString refusal;

public Q_SLOTS:
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expireTimeout) {
    // Recorded before the refusal is looked at, so a test can wait on calls for a refused
    // notification too.
    calls.push_back({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
    if (!refusal.isEmpty()) {
      // Once an error reply has been sent, Qt ignores the slot's return value, so the 0 below
      // never reaches the caller.
      sendErrorReply(QStringLiteral("org.freedesktop.Notifications.Error.Refused"), refusal);
      return 0;
    }
    // Ids count up from 1: the first call is answered with 1, the second with 2.
    return static_cast<uint>(calls.size());
  }
};

struct TrayRecord {
  QString title;
  QString body;
};

// Every notification carries the same identifier, so tests tell them apart by title alone.
UserNotification notification(const char* title, const char* body = "Body") {
  return {QStringLiteral("ID"), QString::fromUtf8(title), QString::fromUtf8(body)};
}

// Runs the main thread's queue until everything posted before this call has run.
void drainMainThreadQueue() {
  bool reached = false;
  // Relies on the queue running in the order it was filled: when this marker runs, whatever was
  // posted earlier has run.
  Jobs::onMainThread([&reached] { reached = true; });
  ASSERT_TRUE(pumpEventsUntil([&reached] { return reached; }));
}

class DesktopNotificationPosterTest : public testing::Test {
protected:
  // The recorder holds the fixture by pointer, so a poster using it must not outlive the test.
  // Returning true reports the message as shown.
  DesktopNotificationPoster::TrayMessage recordingTray() {
    return [this](const QString& title, const QString& body) {
      tray.push_back({title, body});
      return true;
    };
  }

  std::vector<TrayRecord> tray;
};

class DesktopNotificationPosterOnABusTest : public DesktopNotificationPosterTest {
protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so no test touches the null poster.
    if (bus.unavailable()) {
      GTEST_SKIP() << "No private session bus for the notification tests: " << *bus.unavailable();
    }
    client = bus.connect();
    ASSERT_TRUE(client.isConnected()) << qPrintable(client.lastError().message());
    // The poster gets a function rather than a connection; it reads the member client, which
    // therefore has to be connected first.
    poster = std::make_unique<DesktopNotificationPoster>([this] { return client; });
    poster->setTrayMessage(recordingTray());
  }

  // Registers the object before the name, so that whoever sees the name owned already finds an
  // object answering behind it. A failed assertion leaves only this helper, not the calling test.
  void startService() {
    serviceConnection = bus.connect();
    ASSERT_TRUE(
        serviceConnection.registerObject(servicePath, &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceConnection.registerService(serviceName));
  }

  // Gives up only the name. The object and its connection stay, but calls addressed to the name no
  // longer reach them.
  void stopService() { ASSERT_TRUE(serviceConnection.unregisterService(serviceName)); }

  PrivateBus bus;
  QDBusConnection client{QString()};
  QDBusConnection serviceConnection{QString()};
  FakeNotificationService service;
  // Declared last and so destroyed first, while the client connection that its function reads
  // still exists.
  std::unique_ptr<DesktopNotificationPoster> poster;
};

// Both posts carry the same identifier and text, one from the main thread and one from a job, and
// still have to arrive as two separate calls.
TEST_F(DesktopNotificationPosterOnABusTest, PostsEachNotificationAsANewOneOfTheService) {
  startService();
  poster->post(notification("PHP 8.1 is now active", "Switched."));
  Jobs::run([this] { poster->post(notification("PHP 8.1 is now active", "Switched.")); }).get();

  ASSERT_TRUE(pumpEventsUntil([this] { return service.calls.size() == 2; }, busTimeOut));
  for (const NotifyCall& call : service.calls) {
    EXPECT_EQ(call.appName, QStringLiteral("Corvane"));
    // In the notification specification 0 means that no earlier notification is replaced.
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.appIcon, QString());
    EXPECT_EQ(call.summary, QStringLiteral("PHP 8.1 is now active"));
    EXPECT_EQ(call.body, QStringLiteral("Switched."));
    EXPECT_TRUE(call.actions.isEmpty());
    EXPECT_TRUE(call.hints.isEmpty());
    // By the same specification, -1 leaves it to the service how long the notification stays.
    EXPECT_EQ(call.expireTimeout, -1);
  }
  EXPECT_TRUE(tray.empty());
}

// The service is never started, so nobody owns the name on the private bus and the call fails.
// That counts as an ordinary fallback: nothing is logged at warning level or above.
TEST_F(DesktopNotificationPosterOnABusTest, WithoutTheServiceTheTrayIconShowsIt) {
  CapturedLog log(Log::Verbosity::warning);
  poster->post(notification("Preset applied", "The preset is on."));

  ASSERT_TRUE(pumpEventsUntil([this] { return !tray.empty(); }, busTimeOut));
  ASSERT_EQ(tray.size(), 1u);
  EXPECT_EQ(tray[0].title, QStringLiteral("Preset applied"));
  EXPECT_EQ(tray[0].body, QStringLiteral("The preset is on."));
  EXPECT_EQ(log.text(), "");
}

// A service that answers with an error is treated differently from a missing one: its message is
// logged and the tray stays unused.
TEST_F(DesktopNotificationPosterOnABusTest, ARefusalIsOneErrorLineAndNothingElse) {
  startService();
  service.refusal = QStringLiteral("Notifications are turned off.");
  CapturedLog log(Log::Verbosity::warning);
  poster->post(notification("Refused"));
  ASSERT_TRUE(pumpEventsUntil([this] { return service.calls.size() == 1; }, busTimeOut));

  // Answers come back in order, so once the next notification has reached the tray the refusal
  // has been dealt with.
  stopService();
  poster->post(notification("Marker"));
  ASSERT_TRUE(pumpEventsUntil([this] { return !tray.empty(); }, busTimeOut));

  // Only the message of the error reply appears, not its error name, and the marker's own fallback
  // adds no line.
  EXPECT_EQ(log.text(), "[E] Notifications are turned off.\n");
  ASSERT_EQ(tray.size(), 1u);
  EXPECT_EQ(tray[0].title, QStringLiteral("Marker"));
}

TEST_F(DesktopNotificationPosterTest, WithoutABusTheTrayIconShowsIt) {
  // The socket path does not exist, so Qt returns a connection that is not connected.
  DesktopNotificationPoster poster([] {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/corvane-bus"),
                                         QStringLiteral("corvane-test-no-bus"));
  });
  poster.setTrayMessage(recordingTray());
  CapturedLog log(Log::Verbosity::warning);

  poster.post(notification("Valet services stopped", "Stopped."));
  drainMainThreadQueue();
  // Qt keeps a named connection until it is dropped, and connecting again under that name would
  // return the old one. Other tests use the same name.
  QDBusConnection::disconnectFromBus(QStringLiteral("corvane-test-no-bus"));

  ASSERT_EQ(tray.size(), 1u);
  EXPECT_EQ(tray[0].title, QStringLiteral("Valet services stopped"));
  EXPECT_EQ(tray[0].body, QStringLiteral("Stopped."));
  EXPECT_EQ(log.text(), "");
}

TEST_F(DesktopNotificationPosterTest, WithNeitherABusNorATrayIconItIsOneErrorLine) {
  // Also an icon that is not visible, or gone, cannot show it.
  auto icon = std::make_unique<QSystemTrayIcon>();
  // Three ways to have no tray: no callback set, an icon that was never shown, and a null icon.
  const std::vector<DesktopNotificationPoster::TrayMessage> noTray{
      {},
      DesktopNotificationPoster::showingOn(icon.get()),
      DesktopNotificationPoster::showingOn(nullptr)};
  for (const auto& trayMessage : noTray) {
    DesktopNotificationPoster poster([] {
      return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/corvane-bus"),
                                           QStringLiteral("corvane-test-no-bus"));
    });
    poster.setTrayMessage(trayMessage);
    // A new capture for each round, so that each has to produce exactly one line of its own.
    CapturedLog log(Log::Verbosity::warning);

    poster.post(notification("Lost"));
    drainMainThreadQueue();
    QDBusConnection::disconnectFromBus(QStringLiteral("corvane-test-no-bus"));

    EXPECT_EQ(log.text(),
              "[E] The notification \"Lost\" could not be shown (there is no session bus) and "
              "there is no tray icon to show it on.\n");
  }
}

// One callback is asked three times while the icon changes beneath it, so it must look at the
// icon's state on each call and notice when the icon has been destroyed.
TEST(DesktopNotificationPosterTrayTest, AVisibleIconShowsTheMessageAndAGoneOneDoesNot) {
  auto icon = std::make_unique<QSystemTrayIcon>();
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::black);
  // Qt warns when a tray icon is shown without a picture, so one is set first.
  icon->setIcon(QIcon(pixmap));
  const auto show = DesktopNotificationPoster::showingOn(icon.get());

  EXPECT_FALSE(show(QStringLiteral("Title"), QStringLiteral("Body")));
  icon->show();
  EXPECT_TRUE(show(QStringLiteral("Title"), QStringLiteral("Body")));
  icon.reset();
  EXPECT_FALSE(show(QStringLiteral("Title"), QStringLiteral("Body")));
}

}  // namespace

#include "desktop_notification_poster_test.moc"
