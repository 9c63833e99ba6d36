/*
 * Tests the command double, which runs nothing: it joins path and arguments into one text and
 * returns the output stored under exactly that text.
 */
#include "base/doubles/testable_command.h"

#include <gtest/gtest.h>

namespace {

TEST(TestableCommandTest, TheCommandTextIsThePathABlankAndTheArgumentsJoinedByBlanks) {
  // The blank after the path is there even without arguments, so "/usr/bin/true" ends in one, and
  // an empty first argument leaves two blanks in a row. Nothing is quoted, so different argument
  // lists can give the same text.
  const struct {
    const char* path;
    QStringList arguments;
    const char* expected;
  } cases[] = {
      {"/opt/homebrew/bin/php-config",
       {QStringLiteral("--version")},
       "/opt/homebrew/bin/php-config --version"},
      {"/opt/homebrew/bin/php",
       {QStringLiteral("-r"), QStringLiteral("echo ini_get('memory_limit');")},
       "/opt/homebrew/bin/php -r echo ini_get('memory_limit');"},
      {"/usr/bin/true", {}, "/usr/bin/true "},
      {"/bin/echo", {QString(), QStringLiteral("a")}, "/bin/echo  a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(TestableCommand::commandText(QString::fromUtf8(c.path), c.arguments),
              QString::fromUtf8(c.expected));
  }
}

TEST(TestableCommandTest, ReturnsTheStoredOutputUntrimmedAndNothingForOtherTexts) {
  // The second key ends in a blank because that is the text of a call without arguments.
  TestableCommand command(
      {{QStringLiteral("/usr/local/bin/php-config --version"), QStringLiteral("\n8.3.4\n\n")},
       {QStringLiteral("/usr/local/bin/php "), QStringLiteral("bare")}});
  // The trim flag must make no difference: the line breaks around 8.3.4 come back either way.
  for (const bool trim : {false, true}) {
    SCOPED_TRACE(trim);
    EXPECT_EQ(command.execute(QStringLiteral("/usr/local/bin/php-config"),
                              {QStringLiteral("--version")}, trim),
              QStringLiteral("\n8.3.4\n\n"));
    EXPECT_EQ(command.execute(QStringLiteral("/usr/local/bin/php"), {}, trim),
              QStringLiteral("bare"));
    // The extra blank in the argument makes a different text, and a text that is not stored gives
    // an empty string.
    EXPECT_EQ(command.execute(QStringLiteral("/usr/local/bin/php-config"),
                              {QStringLiteral("--version ")}, trim),
              QString());
  }

  command.setCommand(QStringLiteral("/usr/local/bin/php -v"), QStringLiteral("PHP 8.3.4"));
  EXPECT_EQ(command.execute(QStringLiteral("/usr/local/bin/php"), {QStringLiteral("-v")}, true),
            QStringLiteral("PHP 8.3.4"));
  // Two entries from the constructor and one from setCommand; the failed lookups above have added
  // none.
  EXPECT_EQ(command.commands().size(), 3);
}

}  // namespace
