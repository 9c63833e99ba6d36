/*
 * Puts the application's real windows behind ActiveWindows and drives the warnings window through
 * it. The first test opens and closes the window and follows its name in the list of open windows;
 * the second clicks refresh and compares the rows with a fresh evaluation. Each ends by installing
 * DetachedWindows, so that tests run later in the same process do not get the real ones.
 */
#include "composition/application_windows.h"

#include "app/app.h"
#include "app/doctor/warning_manager.h"
#include "base/text/localization.h"
#include "support/pump_events.h"
#include "support/recording_main_menu.h"
#include "support/scoped_environment_variable.h"
#include "windows/managed_windows.h"
#include "windows/warnings_window.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(ApplicationWindowsTest, TheEngineOpensEachWindowThroughItsInterface) {
  ApplicationWindows::install();
  ActiveWindows::shared()->showWarnings();
  ASSERT_TRUE(WarningsWindowController::existing());
  EXPECT_TRUE(WarningsWindowController::existing()->window()->isVisible());
  EXPECT_TRUE(App::shared().openWindows().contains(QStringLiteral("Warnings")));
  WarningsWindowController::existing()->window()->close();
  EXPECT_FALSE(App::shared().openWindows().contains(QStringLiteral("Warnings")));
  ActiveWindows::install(std::make_shared<DetachedWindows>());
}

// The refresh button has the doctor evaluate anew and shows what it found.
TEST(ApplicationWindowsTest, TheRefreshButtonShowsWhatTheDoctorFinds) {
  // Set until the test ends, so the evaluation behind the click and the one that builds the
  // expected list run under the same setting.
  const ScopedEnvironmentVariable everyWarning("EXTREME_DOCTOR_MODE", QByteArray());
  const auto menu = std::make_shared<RecordingMainMenu>();
  const ActiveMainMenu::Override installedMenu(menu);
  ApplicationWindows::install();
  WarningsWindow& window = WarningsWindowController::show().warnings();
  for (auto* button : window.findChildren<QPushButton*>()) {
    if (button->text() == localized("warnings.refresh.button")) {
      button->click();
    }
  }
  // The doctor has the menu rebuilt once it has published its list.
  ASSERT_TRUE(pumpEventsUntil([&menu] { return menu->calls().contains("rebuildMenu"); },
                              std::chrono::seconds(20)));
  // Evaluated anew on this side and compared in order, so the window must keep the order of the
  // evaluations.
  QStringList expected;
  for (const Warning& warning : WarningManager::defaultEvaluations()) {
    expected << warning.title;
  }
  QStringList shown;
  for (const WarningContent& warning : window.shown()) {
    shown << warning.titleKey;
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("warning")).size(), expected.size());
  window.close();
  ActiveWindows::install(std::make_shared<DetachedWindows>());
}

}  // namespace
