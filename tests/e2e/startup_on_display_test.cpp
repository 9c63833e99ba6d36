#include "corvane_process.h"
#include "default_pools.h"
#include "end_to_end_test.h"
#include "virtual_display.h"

#include <QFile>
#include <QProcess>

#include <memory>
#include <optional>

namespace {

const QString ready = QStringLiteral("Corvane is ready to serve!");

// The real executable on a virtual X display, where its alerts are real windows that a test
// answers with the keyboard as a user would: Return presses the alert's default (first) button,
// shift+Tab moves to the button before it.
class StartupOnDisplayTest : public EndToEndTest {
protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    if (const auto reason = VirtualDisplay::unavailableReason(withTray())) {
      GTEST_SKIP() << "No virtual display: " << reason->toStdString();
    }
    display = std::make_unique<VirtualDisplay>(withTray());
    ASSERT_TRUE(display->started()) << "Xvfb, or its tray, did not start";
  }

  void TearDown() override {
    // The application goes first, since losing its X connection would end it abnormally. After a
    // skip both pointers may be null, and resetting them does nothing.
    corvane.reset();
    display.reset();
    if (!IsSkipped()) {
      EXPECT_TRUE(FakeHomebrew::waitForChildrenToEnd(std::chrono::seconds(20)));
    }
    EndToEndTest::TearDown();
  }

  virtual bool withTray() const { return false; }

  // The new process is constructed before the assignment destroys the old one, so a test that
  // starts twice must end the first process beforehand. The returned reference is valid until the
  // next start() or the teardown.
  CorvaneProcess& start(const QStringList& arguments = {}) {
    corvane = std::make_unique<CorvaneProcess>(display->name(), arguments);
    return *corvane;
  }

  // Waits for the next alert window of the application and answers it with `keys`.
  QString answerAlert(const QStringList& keys, const QStringList& earlier = {}) {
    const auto window = display->waitForNewWindow(corvane->pid(), earlier);
    EXPECT_TRUE(window) << "no alert appeared";
    // EXPECT_TRUE does not leave the function, and a fatal assertion cannot be used in one that
    // returns a value, so this guards the dereference below. The caller gets an empty id.
    if (!window) {
      return {};
    }
    EXPECT_TRUE(display->pressKeys(*window, keys));
    return *window;
  }

  std::unique_ptr<VirtualDisplay> display;
  std::unique_ptr<CorvaneProcess> corvane;
};

TEST_F(StartupOnDisplayTest, TheMissingHomebrewAlertsQuitButtonEndsWithStatusOne) {
  QFile::remove(FakeHomebrew::prefix() + QStringLiteral("/bin/brew"));
  CorvaneProcess& app = start();
  ASSERT_TRUE(app.waitForLine(QStringLiteral("[FAIL] `/usr/local/bin/brew` exists")));

  answerAlert({QStringLiteral("Return")});

  EXPECT_TRUE(app.endedCleanly(app.waitForExit(), 1));
  // Read after the exit, so this is the last line of the whole run; waitForLine has already shown
  // that the list is not empty.
  EXPECT_EQ(app.lines().last(), QStringLiteral("[FAIL] `/usr/local/bin/brew` exists"))
      << "nothing is printed once the process ends";
}

TEST_F(StartupOnDisplayTest, CloseOnTheCannotStartAlertEndsWithStatusOne) {
  FakeHomebrew::unlinkAll();
  CorvaneProcess& app = start();
  ASSERT_TRUE(app.waitForLine(QStringLiteral("[FAIL] `/usr/local/bin/php` exists")));

  const QString checkAlert = answerAlert({QStringLiteral("Return")});
  // Return alone would press the default button, which retries, as the next test does. Shift+Tab
  // moves to Close first. Passing checkAlert keeps the first alert from being mistaken for this
  // one while it disappears.
  answerAlert({QStringLiteral("shift+Tab"), QStringLiteral("Return")}, {checkAlert});

  EXPECT_TRUE(app.endedCleanly(app.waitForExit(), 1));
  EXPECT_EQ(app.lines().last(), QStringLiteral("[FAIL] `/usr/local/bin/php` exists"));
}

TEST_F(StartupOnDisplayTest, RetryAfterTheFaultIsMendedRunsThePassedSequenceOnce) {
  FakeHomebrew::unlinkAll();
  CorvaneProcess& app = start();
  ASSERT_TRUE(app.waitForLine(QStringLiteral("[FAIL] `/usr/local/bin/php` exists")));
  const QString checkAlert = answerAlert({QStringLiteral("Return")});
  // The second alert must be up before the fault is mended, so that the mended link is seen by the
  // retry and not by the first run.
  ASSERT_TRUE(display->waitForNewWindow(app.pid(), {checkAlert}));

  FakeHomebrew::linkVersion(FakeHomebrew::initiallyLinkedVersion());
  // Only checkAlert is excluded, so this finds the cannot-start alert that was already waited for
  // above, still open.
  answerAlert({QStringLiteral("Return")}, {checkAlert});

  ASSERT_TRUE(app.waitForLine(ready)) << app.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(app.lines().count(ready), 1);
  // The first run accounts for the single failure. The version check counted below comes later
  // than the failing one, so only the retry can print it.
  EXPECT_EQ(app.lines().count(QStringLiteral("[FAIL] `/usr/local/bin/php` exists")), 1);
  EXPECT_EQ(app.lines().count(QStringLiteral("Should present the first launch screen!")), 1);
  EXPECT_EQ(app.lines().count(QStringLiteral("[OK] valet version is supported")), 1);
  EXPECT_TRUE(app.quits());
}

// A termination signal ends the application whatever waits on screen: the alert is closed as by
// its last button, and no cannot-start alert follows it.
TEST_F(StartupOnDisplayTest, ASignalEndsCorvaneWhileAnAlertWaits) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    FakeHomebrew::unlinkAll();
    CorvaneProcess& app = start();
    ASSERT_TRUE(app.waitForLine(QStringLiteral("[FAIL] `/usr/local/bin/php` exists")));
    ASSERT_TRUE(display->waitForNewWindow(app.pid(), {})) << "no alert appeared";

    EXPECT_TRUE(app.quits(signal));
    // Neither the alert that was waiting nor a cannot-start alert after it may be left.
    EXPECT_EQ(display->windowsOf(app.pid()), QStringList());
  }
}

class StartupInTrayTest : public StartupOnDisplayTest {
protected:
  bool withTray() const override { return true; }

  // The status item's window (the tray's small one), once the start-up is ready.
  std::optional<QString> readyIcon(CorvaneProcess& app) {
    EXPECT_TRUE(app.waitForLine(ready));
    return display->trayIconOf(app.pid());
  }
};

// Quit is the menu's last entry; the onboarding window of the first launch is open meanwhile.
TEST_F(StartupInTrayTest, TheMenusQuitEndsWithStatusZeroWhileAWindowIsOpen) {
  moveDefaultPoolsAside();  // a busy menu offers no Quit
  CorvaneProcess& app = start();
  const auto icon = readyIcon(app);
  ASSERT_TRUE(icon) << "no tray icon";
  const auto onboarding = display->waitForNewWindow(app.pid(), {*icon});
  ASSERT_TRUE(onboarding) << "no onboarding window";
  ASSERT_TRUE(display->click(*icon));
  ASSERT_TRUE(display->waitForNewWindow(app.pid(), {*icon, *onboarding})) << "no menu opened";
  ASSERT_TRUE(display->typeKeys({QStringLiteral("Up"), QStringLiteral("Return")}));

  EXPECT_TRUE(app.endedCleanly(app.waitForExit()));
  EXPECT_TRUE(app.lines().contains(QStringLiteral("The work in hand has ended: Corvane quits.")))
      << app.lines().join(QLatin1Char('\n')).toStdString();
}

// A keyboard sends Alt on its own before the digit of Alt+1: the menu stays open for the digit,
// which toggles the first extension instead of reaching the window that has the focus.
TEST_F(StartupInTrayTest, AltAndADigitFromTheKeyboardToggleAnExtension) {
  moveDefaultPoolsAside();  // a busy menu would be rebuilt while the keys are typed
  CorvaneProcess& app = start();
  const auto icon = readyIcon(app);
  ASSERT_TRUE(icon) << "no tray icon";
  const auto onboarding = display->waitForNewWindow(app.pid(), {*icon});
  ASSERT_TRUE(onboarding) << "no onboarding window";
  const QString calendar = FakeHomebrew::confDPath(FakeHomebrew::initiallyLinkedVersion(),
                                                   QStringLiteral("ext-calendar.ini"));
  const auto text = [&calendar] {
    QFile file(calendar);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  ASSERT_EQ(text(), QByteArray("[calendar]\nextension=\"calendar.so\"\n"));

  ASSERT_TRUE(display->click(*icon));
  ASSERT_TRUE(display->waitForNewWindow(app.pid(), {*icon, *onboarding})) << "no menu opened";
  ASSERT_TRUE(display->typeKeys({QStringLiteral("alt+1")}));
  const auto toggled = [&] { return !text().contains("\nextension="); };
  for (int waited = 0; waited < 200 && !toggled(); ++waited) {
    app.waitForLine(QStringLiteral("(never)"), std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(toggled()) << text().toStdString();
  EXPECT_TRUE(app.quits());
}

// The URL may come while the start-up's pool repair still relinks a version: it waits for that.
TEST_F(StartupInTrayTest, TheTrayIconShowsAndTheUrlCommandSwitches) {
  CorvaneProcess& app = start();
  const auto icon = readyIcon(app);
  ASSERT_TRUE(icon) << "no tray icon";
  const QString screen = FakeHomebrew::home() + QStringLiteral("/screen.png");
  ASSERT_TRUE(display->screenshot(screen));
  EXPECT_GT(QFile(screen).size(), 0);
  QProcess deviation;
  deviation.start(QStringLiteral("import"),
                  {QStringLiteral("-display"), display->name(), QStringLiteral("-window"), *icon,
                   QStringLiteral("-format"), QStringLiteral("%[fx:standard_deviation]"),
                   QStringLiteral("info:")});
  deviation.waitForFinished();
  EXPECT_GT(QString::fromUtf8(deviation.readAllStandardOutput()).toDouble(), 0.0)
      << "the icon's area is blank";

  FakeHomebrew::clearCalls();
  CorvaneProcess second(display->name(), {QStringLiteral("corvane://switch/php/8.1")});
  EXPECT_TRUE(second.endedCleanly(second.waitForExit())) << "the URL was not handed over";
  const auto switched = [] { return FakeHomebrew::linkedVersion() == QStringLiteral("8.1"); };
  for (int waited = 0; waited < 600 && !switched(); ++waited) {
    app.waitForLine(QStringLiteral("(never)"), std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(switched());
  EXPECT_TRUE(
      FakeHomebrew::callTexts().contains(QStringLiteral("brew link php@8.1 --overwrite --force")));
  EXPECT_TRUE(app.quits());
}

}  // namespace
