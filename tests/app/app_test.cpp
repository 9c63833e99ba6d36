/*
 * Checks the window names an App keeps, the activation policy it sets from them, its version and
 * architecture strings, and the state it starts in. The window checks are a table: a recording
 * policy is installed, an App is built under it, and each step opens or closes one name. After a
 * step the test compares the remaining names and the last recorded setting, so the policy has to
 * follow the list: regular while a window is open, not regular once the list is empty.
 */
#include "app/app.h"

#include "app/doctor/warning_manager.h"
#include "app/ui_interfaces/activation_policy.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Keeps the settings in call order, so a test can count the calls as well as read the latest one.
class RecordingActivationPolicy : public ActivationPolicy {
public:
  void setRegular(bool regular) override { settings.push_back(regular); }
  std::vector<bool> settings;
};

enum class Change { open, close };

struct WindowStep {
  Change change;
  const char* name;
  // Compared as a list, so the order in which windows were opened counts too.
  QStringList openAfter;
  bool regularAfter;
};

struct WindowScenario {
  const char* name;
  std::vector<WindowStep> steps;
};

void PrintTo(const WindowScenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

class AppWindowsTest : public testing::TestWithParam<WindowScenario> {};

TEST_P(AppWindowsTest, KeepsEachNameOnceAndSetsThePolicyAfterEveryChange) {
  const auto policy = std::make_shared<RecordingActivationPolicy>();
  // Installed before the App is built and, as locals are destroyed in reverse order, removed after
  // the App is gone.
  const ActiveActivationPolicy::Override installed(policy);
  App app;
  for (const WindowStep& step : GetParam().steps) {
    SCOPED_TRACE(step.name);
    const std::size_t before = policy->settings.size();
    if (step.change == Change::open) {
      app.registerWindow(QString::fromLatin1(step.name));
    } else {
      app.removeWindow(QString::fromLatin1(step.name));
    }
    EXPECT_EQ(app.openWindows(), step.openAfter);
    // Also guards the next line, because back() on an empty vector is undefined. A change that
    // leaves the list as it was, such as a second "Preferences", must still add one setting.
    ASSERT_EQ(policy->settings.size(), before + 1) << "the policy is set on every change";
    EXPECT_EQ(policy->settings.back(), step.regularAfter);
  }
}

// The first scenario shows that names are not counted: two registrations of "Preferences" are
// undone by one removal.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, AppWindowsTest,
    testing::Values(WindowScenario{"registered twice, removed once",
                                   {{Change::open, "Preferences", {"Preferences"}, true},
                                    {Change::open, "Preferences", {"Preferences"}, true},
                                    {Change::close, "Preferences", {}, false}}},
                    WindowScenario{"removing an absent name",
                                   {{Change::close, "DomainList", {}, false},
                                    {Change::open, "Onboarding", {"Onboarding"}, true},
                                    {Change::close, "DomainList", {"Onboarding"}, true}}},
                    WindowScenario{"two windows, closed in turn",
                                   {{Change::open, "DomainList", {"DomainList"}, true},
                                    {Change::open, "Warnings", {"DomainList", "Warnings"}, true},
                                    {Change::close, "DomainList", {"Warnings"}, true},
                                    {Change::close, "Warnings", {}, false}}}),
    [](const testing::TestParamInfo<WindowScenario>& info) {
      // Test names may hold letters, digits and underscores, so "two windows, closed in turn"
      // becomes "two_windows_closed_in_turn".
      QString name = QString::fromLatin1(info.param.name);
      name.replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(','));
      return name.toStdString();
    });

TEST(AppTest, VersionIsTheShortVersionWithTheBuildInParentheses) {
  EXPECT_EQ(App::version(), App::shortVersion() + " (" + App::bundleVersion() + ")");
  EXPECT_FALSE(App::shortVersion().isEmpty());
  EXPECT_FALSE(App::bundleVersion().isEmpty());
}

// Only the exact lower-case "aarch64" is renamed. An empty name and "AARCH64" come back unchanged.
TEST(AppTest, ArchitectureNamesArmAsArm64) {
  const struct {
    const char* machine;
    const char* expected;
  } cases[] = {{"aarch64", "arm64"},
               {"arm64", "arm64"},
               {"x86_64", "x86_64"},
               {"", ""},
               {"AARCH64", "AARCH64"}};
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.machine);
    EXPECT_EQ(App::normalizedArchitecture(QString::fromLatin1(entry.machine)),
              QString::fromLatin1(entry.expected));
  }
  EXPECT_NE(App::architecture(), QStringLiteral("aarch64"));
}

TEST(AppTest, StartsWithEmptyFieldsAndTheSharedDoctor) {
  App app;
  EXPECT_EQ(app.environment(), nullptr);
  EXPECT_TRUE(app.detectedApplications().empty());
  EXPECT_EQ(app.shortcutHotkey(), nullptr);
  EXPECT_TRUE(app.openWindows().isEmpty());
  // Compares addresses, so an equal but separate manager would fail.
  EXPECT_EQ(&app.warnings(), &WarningManager::shared());
}

}  // namespace
