/*
 * Checks how Application detects installed programs and opens folders with them, using a fake
 * launcher in place of the platform's. install() puts the fake in place and must come before the
 * call under test. Detection asks the fake about one name after another, and the tests compare
 * both the applications returned and the questions asked. Opening happens in the background, so
 * the fake guards its records with a mutex.
 */
#include "launchers/application.h"

#include "launchers/active_application_launcher.h"
#include "support/pump_events.h"

#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using AppType = Application::AppType;

// Answers from a set of installed names and keeps every question, in order.
class FakeLauncher : public ApplicationLauncher {
public:
  explicit FakeLauncher(QSet<QString> installed) : installed(std::move(installed)) {}

  bool isInstalled(const QString& name, std::chrono::milliseconds timeout) override {
    const std::lock_guard lock(mutex);
    checks.push_back({name, timeout});
    return installed.contains(name);
  }

  void open(const QString& name, const QString& path) override {
    const std::lock_guard lock(mutex);
    opened.push_back({name, path});
  }

  std::vector<QString> checkedNames() const {
    const std::lock_guard lock(mutex);
    std::vector<QString> names;
    for (const auto& check : checks) {
      names.push_back(check.first);
    }
    return names;
  }

  std::vector<std::pair<QString, std::chrono::milliseconds>> checks;
  std::vector<std::pair<QString, QString>> opened;
  // Mutable, so that the const checkedNames() can lock it. Tests that read `opened` directly take
  // the lock themselves.
  mutable std::mutex mutex;

private:
  QSet<QString> installed;
};

class ApplicationTest : public testing::Test {
protected:
  void install(QSet<QString> installed) {
    launcher = std::make_shared<FakeLauncher>(std::move(installed));
    // emplace() destroys the previous override before it makes the next, so a test can call
    // install() repeatedly, as the table of cases does.
    guard.emplace(launcher);
  }

  std::shared_ptr<FakeLauncher> launcher;
  std::optional<ActiveApplicationLauncher::Override> guard;
};

const std::vector<QString> presetOrder = {"PhpStorm", "Visual Studio Code", "Sublime Text",
                                          "Sublime Merge", "iTerm"};

TEST_F(ApplicationTest, PresetsAreCheckedInTableOrderAndOnlyTheInstalledAreKept) {
  struct Case {
    QSet<QString> installed;
    std::vector<Application> expected;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{"iTerm"}, {{"iTerm", AppType::terminal}}},
      {{"Sublime Merge", "PhpStorm", "Visual Studio Code", "Sublime Text", "iTerm"},
       {{"PhpStorm", AppType::editor},
        {"Visual Studio Code", AppType::editor},
        {"Sublime Text", AppType::editor},
        {"Sublime Merge", AppType::gitGui},
        {"iTerm", AppType::terminal}}},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(QStringList(entry.installed.values()).join(", ").toStdString());
    install(entry.installed);
    EXPECT_EQ(Application::detectPresetApplications(), entry.expected);
    // All five presets are asked about even when none is installed, so being absent affects the
    // result but not the questions.
    EXPECT_EQ(launcher->checkedNames(), presetOrder);
    for (const auto& check : launcher->checks) {
      EXPECT_EQ(check.second, 2000ms);
    }
  }
}

TEST_F(ApplicationTest, UserNamesFollowThePresetsInFileOrderDuplicatesIncluded) {
  install({"Sublime Text", "kitty", "Firefox"});
  CustomPrefs preferences = CustomPrefs::empty();
  // Four names lead to four questions but three applications: "Not There" is dropped, and Firefox
  // is asked about and kept twice.
  preferences.scanApps = QStringList{"Firefox", "Not There", "kitty", "Firefox"};

  EXPECT_EQ(Application::detectApplications(preferences),
            (std::vector<Application>{{"Sublime Text", AppType::editor},
                                      {"Firefox", AppType::userSupplied},
                                      {"kitty", AppType::userSupplied},
                                      {"Firefox", AppType::userSupplied}}));
  std::vector<QString> expectedOrder = presetOrder;
  expectedOrder.insert(expectedOrder.end(), {"Firefox", "Not There", "kitty", "Firefox"});
  EXPECT_EQ(launcher->checkedNames(), expectedOrder);
}

TEST_F(ApplicationTest, WithoutScanAppsOnlyThePresetsAreLookedFor) {
  install({"Firefox", "PhpStorm"});
  CustomPrefs preferences = CustomPrefs::empty();
  // No list at all, as opposed to an empty one. Firefox is installed but neither a preset nor
  // listed, so it is not asked about.
  preferences.scanApps.reset();

  EXPECT_EQ(Application::detectApplications(preferences),
            std::vector<Application>{Application("PhpStorm", AppType::editor)});
  EXPECT_EQ(launcher->checkedNames(), presetOrder);
}

TEST_F(ApplicationTest, OpeningReturnsAtOnceAndHandsNameAndPathToTheLauncherInTheBackground) {
  install({});
  const QString path = QStringLiteral("/home/me/Sites/my \"shop\" $(x)");
  // The temporary Application is gone at the end of this statement, so the background work must
  // not depend on it. Nothing is installed, which shows that opening does not check first.
  Application("Visual Studio Code", AppType::editor).openDirectoryWithFile(path);

  ASSERT_TRUE(pumpEventsUntil([this] {
    const std::lock_guard lock(launcher->mutex);
    return !launcher->opened.empty();
  }));
  // Taken after pumping: held any earlier, it would block the launcher's open() and the wait could
  // not succeed.
  const std::lock_guard lock(launcher->mutex);
  EXPECT_EQ(launcher->opened,
            (std::vector<std::pair<QString, QString>>{{"Visual Studio Code", path}}));
}

}  // namespace
