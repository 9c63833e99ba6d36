/*
 * Checks how the Homebrew prefix is chosen, how the other paths are built on it, and how the user
 * name is read from a command's output. Overrides replace the prefix and the shell for the length
 * of a scope, so the results do not depend on the machine.
 */
#include "base/paths.h"
#include "base/process/active_shell.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Only the exact text x86_64 gives the usr side; an empty text or one with a trailing space falls
// to opt.
TEST(PathsTest, PrefixFollowsTheArchitecture) {
  const struct {
    const char* architecture;
    Paths::HomebrewDir dir;
  } cases[] = {
      {"x86_64", Paths::HomebrewDir::usr},  {"arm64", Paths::HomebrewDir::opt},
      {"aarch64", Paths::HomebrewDir::opt},  // Linux's name for Apple silicon's architecture
      {"", Paths::HomebrewDir::opt},        {"x86_64 ", Paths::HomebrewDir::opt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.architecture);
    EXPECT_EQ(Paths::homebrewDirForArchitecture(QString::fromLatin1(c.architecture)), c.dir);
  }
}

TEST(PathsTest, DerivedPathsUseThePrefix) {
  {
    // The block ends this override before the next one begins, so the two never overlap.
    const Paths::PrefixOverride intel(Paths::HomebrewDir::usr);
    EXPECT_EQ(Paths::brew(), QStringLiteral("/usr/local/bin/brew"));
    EXPECT_EQ(Paths::phpConfig(), QStringLiteral("/usr/local/bin/php-config"));
  }
  const Paths::PrefixOverride appleSilicon(Paths::HomebrewDir::opt);
  EXPECT_EQ(Paths::brew(), QStringLiteral("/opt/homebrew/bin/brew"));
  EXPECT_EQ(Paths::php(), QStringLiteral("/opt/homebrew/bin/php"));
  EXPECT_EQ(Paths::valet(), QStringLiteral("/opt/homebrew/bin/valet"));
  EXPECT_EQ(Paths::optPath(), QStringLiteral("/opt/homebrew/opt"));
  EXPECT_EQ(Paths::etcPath(), QStringLiteral("/opt/homebrew/etc"));
  EXPECT_EQ(Paths::cellarPath(), QStringLiteral("/opt/homebrew/Cellar"));
}

TEST(PathsTest, PrefixTextsConvertBackOnlyWhenExact) {
  EXPECT_EQ(Paths::homebrewDirFromText(QStringLiteral("/usr/local")), Paths::HomebrewDir::usr);
  EXPECT_EQ(Paths::homebrewDirFromText(QStringLiteral("/opt/homebrew")), Paths::HomebrewDir::opt);
  // One trailing slash is enough for the text not to be recognised, and no value comes back.
  EXPECT_FALSE(Paths::homebrewDirFromText(QStringLiteral("/opt/homebrew/")));
}

// Answers "id -un" with a fixed text; nothing else is asked of it.
class IdShell : public ShellProtocol {
public:
  explicit IdShell(QString answer) : answer(std::move(answer)) {}
  QString PATH() const override { return {}; }
  ShellOutput capture(const QString& command) override {
    // runQuietly and attach both go through capture, so a command is recorded whichever of the
    // three is called.
    commands << command;
    return {answer, {}};
  }
  void runQuietly(const QString& command) override { capture(command); }
  AttachedOutput attach(const QString& command, const OutputHandler&, double) override {
    return {{}, capture(command)};
  }

  // Public, so that a test can change the answer between two calls.
  QString answer;
  QStringList commands;
};

TEST(PathsTest, DetectUserKeepsTheFirstNonEmptyLine) {
  // The leading newline makes the first line empty; it must be skipped, and the line after the
  // match ignored.
  auto shell = std::make_shared<IdShell>(QStringLiteral("\ndeveloper\nother\n"));
  const ActiveShell::Override guard(shell);
  Paths::shared().detectUser();
  // Comparing the whole list also shows that the command ran exactly once.
  EXPECT_EQ(shell->commands, QStringList{QStringLiteral("id -un")});
  EXPECT_EQ(Paths::shared().userName(), QStringLiteral("developer"));
  EXPECT_EQ(Paths::currentUser(), QStringLiteral("developer"));

  // An empty answer leaves the name as it was.
  shell->answer.clear();
  Paths::shared().detectUser();
  EXPECT_EQ(Paths::shared().userName(), QStringLiteral("developer"));
}

}  // namespace
