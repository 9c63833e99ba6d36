/*
 * Runs the generated sed command lines through bash on temporary files and compares the bytes left
 * in the file. One builder replaces each occurrence of a literal text, the other only lines that
 * equal it as a whole; both have to escape for sed and for the shell, so the samples are full of
 * characters that mean something to either. The exact command line is checked per platform, and a
 * last test covers the brew command line.
 */
#include "base/process/sed_in_place.h"
#include "base/paths.h"
#include "homebrew/run_brew.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

void writeAll(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

// Runs the command line through a real bash, as the shell runner would.
void runInBash(const QString& commandLine) {
  QProcess bash;
  bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), commandLine});
  // Also false if bash did not start or needs more than ten seconds.
  ASSERT_TRUE(bash.waitForFinished(10000));
  EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
}

TEST(SedInPlaceTest, ReplacesExactlyTheLiteralText) {
  // Each pair holds characters that are special to sed: the slash ends a part of the expression, &
  // stands for the whole match, .* and [a-z] are patterns. In y/w /tmp/corvane-sed-pwn an
  // unescaped slash would end the replacement and make the rest a flag that writes a file, hence
  // the check after the loop.
  const struct {
    const char* search;
    const char* replacement;
  } cases[] = {
      {"a/b", "c/d"},       {"\\/", "//"},
      {"&", "&&"},          {".*", "none"},
      {"x", "y/e"},         {"x", "y/w /tmp/corvane-sed-pwn"},
      {"[a-z]", "^$"},      {"$HOME", "\\1\\n"},
      {"it's", "'quoted'"}, {";extension=x.so", "extension=x.so"},
      {"x", "two\nlines"},
  };
  const QByteArray original =
      "a/b \\/ & .* x [a-z] $HOME it's\n;extension=x.so\nzend_extension=x.so\nplain line\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("php.ini"));
    writeAll(path, original);
    const QString search = QString::fromUtf8(c.search);
    const QString replacement = QString::fromUtf8(c.replacement);
    runInBash(sedInPlaceCommandLine(path, search, replacement));
    QString expected = QString::fromUtf8(original);
    // QString::replace is literal and covers each occurrence, which is the behaviour expected of
    // the command. With x and y/e, extension=x.so becomes ey/etension=y/e.so.
    expected.replace(search, replacement);
    EXPECT_EQ(QString::fromUtf8(readAll(path)), expected);
  }
  EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/corvane-sed-pwn")));
}

TEST(SedInPlaceTest, ReplacesOnlyLinesThatEqualTheTextAsAWhole) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("php.ini"));
  writeAll(path,
           "extension=x.so\nzend_extension=x.so\n; extension=x.so\nextension=x.so \n"
           "extension=x.so\r\n[a]*&\\/.$\nextension=x.so");
  // Only the first and the last line change. A prefix, a trailing blank or a carriage return makes
  // a line differ, and the last line gains no newline.
  runInBash(sedReplaceWholeLinesCommandLine(path, QStringLiteral("extension=x.so"),
                                            QStringLiteral("; extension=x.so")));
  runInBash(
      sedReplaceWholeLinesCommandLine(path, QStringLiteral("[a]*&\\/.$"), QStringLiteral("&\\1/")));
  EXPECT_EQ(readAll(path),
            "; extension=x.so\nzend_extension=x.so\n; extension=x.so\nextension=x.so \n"
            "extension=x.so\r\n&\\1/\n; extension=x.so");
}

TEST(SedInPlaceTest, EditsAFileWhosePathHoldsBlanksAndQuotesThroughItsLink) {
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("it's a file.ini"));
  const QString link = folder.filePath(QStringLiteral("link 'to' it.ini"));
  writeAll(target, "memory_limit = 128M\n");
  ASSERT_TRUE(QFile::link(target, link));
  // GNU sed -i by itself puts a new file in place of the name it is given, which would turn the
  // link into a regular file and leave the target unedited.
  runInBash(sedInPlaceCommandLine(link, QStringLiteral("128M"), QStringLiteral("512M")));
  EXPECT_EQ(readAll(target), "memory_limit = 512M\n");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(SedInPlaceTest, UsesTheSystemSedInItsDialectWithoutHomebrewsGsed) {
  const Paths::PrefixOverride prefix(Paths::HomebrewDir::opt);  // no gsed under /opt/homebrew here
  const QString line =
      sedInPlaceCommandLine(QStringLiteral("/f"), QStringLiteral("a"), QStringLiteral("b"));
#if defined(Q_OS_MACOS)
  // BSD sed takes the backup suffix as an argument of its own, so the empty one has to be there.
  EXPECT_EQ(line, QStringLiteral("sed -i '' 's/a/b/g' '/f'"));
#else
  EXPECT_EQ(line, QStringLiteral("sed -i --follow-symlinks 's/a/b/g' '/f'"));
#endif
}

TEST(RunBrewTest, PrefixesSudoOnlyWhenAsked) {
  const Paths::PrefixOverride prefix(Paths::HomebrewDir::opt);
  // brew is named by its full path under the prefix, so the command does not depend on PATH.
  EXPECT_EQ(brewCommandLine(QStringLiteral("services restart nginx"), true),
            QStringLiteral("sudo /opt/homebrew/bin/brew services restart nginx"));
  EXPECT_EQ(brewCommandLine(QStringLiteral("unlink php@8.1"), false),
            QStringLiteral("/opt/homebrew/bin/brew unlink php@8.1"));
}

}  // namespace
