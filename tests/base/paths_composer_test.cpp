/*
 * Checks how the lookup of the Composer binary chooses between two fixed places, and what it
 * prints when neither holds one. Each lookup runs on a fake disk installed for that call alone,
 * while the path found stays in Paths afterwards.
 */
#include "base/doubles/testable_file_system.h"
#include "base/files/active_file_system.h"
#include "base/log.h"
#include "base/paths.h"

#include <gtest/gtest.h>

namespace {

const QString usrLocal = QStringLiteral("/usr/local/bin/composer");
const QString optHomebrew = QStringLiteral("/opt/homebrew/bin/composer");

// Runs the lookup against an in-memory disk holding `files`, and returns what
// it printed.
std::string detectWith(const FakeFiles& files) {
  // Lives until the function returns, so it covers the lookup and nothing after it.
  const ActiveFileSystem::Override disk(std::make_shared<TestableFileSystem>(files));
  testing::internal::CaptureStdout();
  Paths::detectComposerBinary();
  return testing::internal::GetCapturedStdout();
}

TEST(PathsComposerTest, UsrLocalWinsOverOptHomebrewWhateverThePrefix) {
  // The prefix points to the other place, so a lookup that followed it would fail here.
  const Paths::PrefixOverride prefix(Paths::HomebrewDir::opt);
  EXPECT_EQ(detectWith({{usrLocal, FakeFile::binary()}, {optHomebrew, FakeFile::binary()}}), "");
  EXPECT_EQ(Paths::composer(), usrLocal);
}

TEST(PathsComposerTest, AFolderNamedComposerDoesNotCount) {
  detectWith({{usrLocal, FakeFile::directory()}, {optHomebrew, FakeFile::binary()}});
  EXPECT_EQ(Paths::composer(), optHomebrew);
}

TEST(PathsComposerTest, NoneFoundWarnsAndClearsAnEarlierValue) {
  // Sets a value first; otherwise the final nullopt would not show that a failed lookup clears it.
  detectWith({{usrLocal, FakeFile::binary()}});
  ASSERT_EQ(Paths::composer(), usrLocal);

  const Log::Verbosity before = Log::shared().verbosity();
  Log::shared().setVerbosity(Log::Verbosity::warning);
  EXPECT_EQ(detectWith({{usrLocal, FakeFile::directory()}}), "[W] Composer was not found.\n");
  Log::shared().setVerbosity(Log::Verbosity::error);
  // The lookup fails again, but at the error level its warning is filtered out.
  EXPECT_EQ(detectWith({}), "");
  Log::shared().setVerbosity(before);
  EXPECT_EQ(Paths::composer(), std::nullopt);
}

}  // namespace
