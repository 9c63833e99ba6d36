/*
 * Checks that edits to the linked PHP version's ini files reach the menu as refreshes at a limited
 * rate. The fixture puts a recording menu in place and lets a PhpConfigWatcherOwner watch the fake
 * prefix; a test edits a file and pumps events until the recorder holds enough reload calls. The
 * recorder is not reset between edits, so the expected counts add up within a test.
 */
#include "end_to_end_test.h"

#include "base/files/real_file_system.h"
#include "base/process/sed_in_place.h"
#include "php/active_php_installation.h"
#include "php/php_env.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "php/watch/php_config_watcher_owner.h"
#include "support/pump_events.h"
#include "support/recording_main_menu.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The condition is never met, so this lasts the full span. Unlike a sleep it keeps handling
// events, so a surplus refresh can still arrive and be counted.
void pumpFor(std::chrono::milliseconds span) {
  pumpEventsUntil([] { return false; }, span);
}

class PhpConfigWatcherEndToEndTest : public EndToEndTest {
protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    // Set before the owner is asked for a watcher, so that there is an installation to watch.
    PhpEnv::shared().setCurrentInstall(std::make_shared<ActivePhpInstallation>());
    owner = std::make_unique<PhpConfigWatcherOwner>();
    owner->updatePhpConfigWatcher(false);
    // The watcher may only appear once events are handled, and the tests use it without a null
    // check at first.
    ASSERT_TRUE(pumpEventsUntil([this] { return owner->watcher() != nullptr; }));
  }

  void TearDown() override {
    // Ends the watching before the base fixture tears down its environment.
    owner.reset();
    EndToEndTest::TearDown();
  }

  int refreshes() const {
    return static_cast<int>(menu->calls().count(QStringLiteral("reloadCorvaneMenuInBackground")));
  }

  bool refreshedTimes(int count) {
    // Accepts more than `count`, so an excess does not end in a timeout; the exact checks after
    // pumpFor catch it.
    return pumpEventsUntil([this, count] { return refreshes() >= count; }, 30s);
  }

  const QString linked = FakeHomebrew::initiallyLinkedVersion();
  const QString phpIni = FakeHomebrew::iniPath(linked);
  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  ActiveMainMenu::Override menuInPlace{menu};
  std::unique_ptr<PhpConfigWatcherOwner> owner;
};

TEST_F(PhpConfigWatcherEndToEndTest, AnEditOfTheActivePhpIniStartsOneRefreshPerThreeQuarterSecond) {
  EXPECT_EQ(owner->watcher()->url(), FakeHomebrew::etcPath(linked));
  EXPECT_TRUE(owner->watcher()->watchedPaths().contains(phpIni));

  // A burst of saves of every kind is one refresh.
  FakeHomebrew::setIniLine(phpIni, QStringLiteral("memory_limit"),
                           QStringLiteral("memory_limit = 256M"));
  RealFileSystem().writeString(phpIni, QStringLiteral("memory_limit = 384M\n"));
  FakeHomebrew::setIniLine(phpIni, QStringLiteral("memory_limit"),
                           QStringLiteral("memory_limit = 512M"));
  ASSERT_TRUE(refreshedTimes(1));
  // Twice the three quarters of a second in the test's name: a second refresh from the burst would
  // show, and the next save falls outside the bound.
  pumpFor(1500ms);
  EXPECT_EQ(refreshes(), 1);

  // Saves further apart than the bound are one refresh each, also after an atomic replace.
  RealFileSystem().writeString(phpIni, QStringLiteral("memory_limit = 1G\n"));
  ASSERT_TRUE(refreshedTimes(2));
  pumpFor(1500ms);
  FakeHomebrew::setIniLine(phpIni, QStringLiteral("memory_limit"),
                           QStringLiteral("memory_limit = 2G"));
  ASSERT_TRUE(refreshedTimes(3));
  pumpFor(1500ms);
  EXPECT_EQ(refreshes(), 3);
}

// The extension switch edits a conf.d file with sed -i, which also changes the folder: the
// watchers are rebuilt, and the edit still refreshes the menu.
TEST_F(PhpConfigWatcherEndToEndTest, AnExtensionSwitchedWithSedRefreshesAndStaysWatched) {
  const QString xdebugIni = FakeHomebrew::confDPath(linked, QStringLiteral("ext-xdebug.ini"));
  ASSERT_TRUE(owner->watcher()->watchedPaths().contains(xdebugIni));

  sedInPlace(xdebugIni, QStringLiteral("; zend_extension"), QStringLiteral("zend_extension"));
  ASSERT_TRUE(refreshedTimes(1));
  pumpFor(1500ms);
  // Fetched again and checked, since the rebuild may have replaced the watcher used above.
  ASSERT_NE(owner->watcher(), nullptr);
  EXPECT_TRUE(owner->watcher()->watchedPaths().contains(xdebugIni));

  // sed -i puts a new file in the old one's place, so only a further edit proves that the new file
  // is really being watched.
  FakeHomebrew::setIniLine(xdebugIni, QStringLiteral("xdebug.mode"),
                           QStringLiteral("xdebug.mode=coverage"));
  ASSERT_TRUE(refreshedTimes(2));
}

}  // namespace
