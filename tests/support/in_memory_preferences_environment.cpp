#include "base/doubles/testable_file_system.h"
#include "base/doubles/testable_shell.h"
#include "base/files/active_file_system.h"
#include "base/process/active_shell.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "base/settings/preferences.h"

#include <gtest/gtest.h>

namespace {

// The shared preferences are made once per process over the active user defaults, and making
// them starts a background load that runs a shell command and reads files. So that no test of
// this binary touches the user's real settings, shell or home folder, in-memory ones are put in
// place for good before any test runs, and the preferences are made over them. A test that needs
// the real shell or disk puts it in place with an Override.
class InMemoryPreferencesEnvironment : public testing::Environment {
public:
  void SetUp() override {
    ActiveUserDefaults::install(std::make_shared<InMemoryUserDefaults>());
    ActiveShell::install(std::make_shared<TestableShell>());
    ActiveFileSystem::install(std::make_shared<TestableFileSystem>());
    // The load must not outlive the doubles of this environment into a test's own overrides.
    Preferences::shared().waitForCustomPreferences();
  }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new InMemoryPreferencesEnvironment);

}  // namespace
