/*
 * Runs RealCommand against real child processes and compares the text it returns. The system's
 * printf serves as the child because it can emit chosen bytes and echo its arguments, so both the
 * decoding of output and the passing of arguments show up in one string. A start that fails is
 * expected to give an empty text and to leave no child process.
 */
#include "base/process/real_command.h"
#include "base/process/active_command.h"
#include "support/process_watch.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

class RealCommandTest : public testing::Test {
protected:
  // A fatal failure here skips the test body, so no test runs with an empty program path.
  void SetUp() override { ASSERT_FALSE(printf.isEmpty()); }

  RealCommand command;
  const QString printf = QStandardPaths::findExecutable(QStringLiteral("printf"));
};

TEST_F(RealCommandTest, TrimsEveryKindOfLineBreakOnlyWhenAsked) {
  struct Case {
    const char* format;  // written by printf, escapes and all
    QString trimmed;
    QString untrimmed;
  };
  const QString bad(QChar::ReplacementCharacter);
  // Trimming drops line breaks at both ends and turns an inner run of them into one \n, while
  // blanks stay: first\r\n\r\n\n\rsecond\r\n becomes first\nsecond. The byte \377 is not UTF-8 and
  // becomes the replacement character either way.
  const std::vector<Case> cases = {
      {"one line\\n", QStringLiteral("one line"), QStringLiteral("one line\n")},
      {"first\\r\\n\\r\\n\\n\\rsecond\\r\\n", QStringLiteral("first\nsecond"),
       QStringLiteral("first\r\n\r\n\n\rsecond\r\n")},
      {"", QString(), QString()},
      {"\\v a \\f\\302\\205b\\342\\200\\250c\\342\\200\\251", QStringLiteral(" a \nb\nc"),
       QStringLiteral("\v a \f\u0085b\u2028c\u2029")},
      {"a\\377\\nb", "a" + bad + "\nb", "a" + bad + "\nb"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.format);
    EXPECT_EQ(command.execute(printf, {QString::fromUtf8(entry.format)}, true), entry.trimmed);
    EXPECT_EQ(command.execute(printf, {QString::fromUtf8(entry.format)}, false), entry.untrimmed);
  }
}

TEST_F(RealCommandTest, ArgumentsArriveUnchangedWithoutAShell) {
  const QStringList arguments = {QStringLiteral("%s|"), QStringLiteral("two  words"),
                                 QStringLiteral("it's \"quoted\""), QStringLiteral("$HOME `id`"),
                                 QString()};
  // printf repeats %s| for each remaining argument, so the empty last one shows as the second of
  // the two closing bars.
  EXPECT_EQ(command.execute(printf, arguments, false),
            QStringLiteral("two  words|it's \"quoted\"|$HOME `id`||"));
}

TEST_F(RealCommandTest, AProgramThatCannotStartYieldsAnEmptyText) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString plainFile = folder.filePath(QStringLiteral("plain"));
  // Creates the file without execute permission, so it exists but cannot be started.
  QFile(plainFile).open(QIODevice::WriteOnly);
  EXPECT_EQ(command.execute(folder.filePath(QStringLiteral("missing")), {}, true), QString());
  EXPECT_EQ(command.execute(plainFile, {}, false), QString());
  EXPECT_TRUE(ProcessWatch::hasNoChildren());
}

TEST(ActiveCommandTest, TheDefaultIsARealCommand) {
  EXPECT_NE(std::dynamic_pointer_cast<RealCommand>(ActiveCommand::makeDefault()), nullptr);
}

}  // namespace
