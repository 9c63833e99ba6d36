/*
 * Checks how ini text is parsed into sections, keys and values, and how one value is replaced on
 * disk while the other bytes stay as they are. The parsing tests work on strings alone; the
 * replacement tests write real files through IniTestFolder and compare them byte for byte. A
 * replacement starts from what the file holds at that moment, and on success the object takes over
 * the new content. When reading or writing fails, the object keeps what it had.
 */
#include "php/php_configuration_file.h"
#include "base/files/active_file_system.h"
#include "base/files/file_system_error.h"
#include "base/files/real_file_system.h"
#include "php/ini_test_folder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using ConfigValue = PhpConfigurationFile::ConfigValue;
using ReplacementErrors = PhpConfigurationFile::ReplacementErrors;

// Every entry as "section|key|line|value", sorted, since the table has no order.
QStringList entries(const PhpConfigurationFile::Content& content) {
  QStringList flat;
  for (auto section = content.cbegin(); section != content.cend(); ++section) {
    for (auto key = section->cbegin(); key != section->cend(); ++key) {
      flat << section.key() + u'|' + key.key() + u'|' + QString::number(key->lineIndex) + u'|' +
                  key->value;
    }
  }
  // Expected lists must be in string order too: " PHP |k" comes before "|j" because a space sorts
  // before a bar.
  flat.sort();
  return flat;
}

TEST(PhpConfigurationFileTest, ParsesSectionsKeysAndValues) {
  const struct {
    const char* text;
    QStringList expected;
  } cases[] = {
      {"", {}},
      {"a=1\n[main]\nb=2\n", {"main|a|0|1", "main|b|2|2"}},
      {"memory_limit = 128M", {"main|memory_limit|0|128M"}},
      {"memory_limit=128M ; was 64M", {"main|memory_limit|0|128M"}},
      {"a = b # c ; d", {"main|a|0|b"}},
      {"k =\nk2=\nk3 = ;note\n  \n; k4 = 1\n# k5 = 1", {"main|k3|2|"}},
      {"[PHP]\nx=1\n[X] ;note\ny=2", {"PHP|x|1|1", "PHP|y|3|2"}},
      {"[A]\nk=1\nk=2\n[B]\nk=3", {"A|k|2|2", "B|k|4|3"}},
      {"==a=b\nc==d\n=e\nf=\n", {"main|a|0|b", "main|c|1|=d"}},
      {"[ PHP ]\nk=v\n[]\nj=w", {" PHP |k|1|v", "|j|3|w"}},
      {"[Sec]\r\nk = v\r\n", {"Sec|k|1|v"}},
      {"\t key \t=\t value \t", {"main|key|0|value"}},
      {"k = \"a;b\" # quotes protect nothing", {"main|k|0|\"a"}},
      {"k =\u00a0v\u00a0", {"main|k|0|\u00a0v\u00a0"}},  // only space, tab, CR, LF are blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const PhpConfigurationFile file(QStringLiteral("/php.ini"), QString::fromUtf8(c.text));
    EXPECT_EQ(entries(file.content()), c.expected);
    // Joining must give back the exact text, carriage returns and final newline included, since
    // replacements are compared byte for byte.
    EXPECT_EQ(file.lines().join(u'\n'), QString::fromUtf8(c.text));
  }
}

TEST(PhpConfigurationFileTest, CutsLinesAtEveryLineFeedOnly) {
  // Even an empty text is one line, and a final line feed leaves an empty last line. A carriage
  // return stays at the end of its line.
  EXPECT_EQ(PhpConfigurationFile(QStringLiteral("/a"), QString()).lines(), QStringList{""});
  EXPECT_EQ(PhpConfigurationFile(QStringLiteral("/a"), QStringLiteral("a\r\nb\n")).lines(),
            (QStringList{"a\r", "b", ""}));
}

TEST(PhpConfigurationFileTest, StripsCommentsWhateverTheQuotes) {
  // The cut falls at whichever of `;` and `#` comes first and keeps the blanks before it, so `a =
  // 1 ; c` becomes `a = 1` with one trailing space.
  const struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"a = 1", "a = 1"},      {"a = 1 ; c", "a = 1 "}, {"a = 1 # c ; d", "a = 1 "},
      {"a = \"#\"", "a = \""}, {"; all", ""},           {"a;b#c", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(PhpConfigurationFile::stripIniLineComment(QString::fromUtf8(c.line)),
              QString::fromUtf8(c.expected));
  }
}

TEST(PhpConfigurationFileTest, FindsKeysExactlyInAnySection) {
  const PhpConfigurationFile file(
      QStringLiteral("/php.ini"),
      QStringLiteral("[PHP]\nmemory_limit = 128M\nMemory_Limit = 1G\n[xdebug]\n"
                     "xdebug.mode = debug,develop\n"));
  // Lines are counted through the whole file, headers included, which puts `xdebug.mode` on 4.
  // Case matters, and the key asked for is not trimmed, so a trailing space finds nothing.
  const struct {
    const char* key;
    std::optional<ConfigValue> expected;
  } cases[] = {
      {"memory_limit", ConfigValue{1, QStringLiteral("128M")}},
      {"Memory_Limit", ConfigValue{2, QStringLiteral("1G")}},
      {"xdebug.mode", ConfigValue{4, QStringLiteral("debug,develop")}},
      {"memory_limit ", std::nullopt},
      {"PHP", std::nullopt},
      {"missing", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const QString key = QString::fromUtf8(c.key);
    EXPECT_EQ(file.has(key), c.expected.has_value());
    EXPECT_EQ(file.get(key), c.expected);
  }
}

// File and object start from the same bytes; a test that needs them to differ writes the file
// again afterwards.
class PhpConfigurationFileReplaceTest : public testing::Test {
protected:
  // An object made from `bytes` as they are written to the file `name`.
  std::shared_ptr<PhpConfigurationFile> fileWith(const QByteArray& bytes,
                                                 const QString& name = QStringLiteral("php.ini")) {
    const QString path = folder.write(name, bytes);
    return std::make_shared<PhpConfigurationFile>(path, QString::fromUtf8(bytes));
  }

  // The folder is removed along with the fixture, so files do not carry over from one test to the
  // next.
  IniTestFolder folder;
};

TEST_F(PhpConfigurationFileReplaceTest, ChangesOnlyTheValueInItsLine) {
  // In the first row the old value also appears in the comment, and only the one after the equals
  // sign may change. The `&` and `\1` row would come out garbled if the value were used as a
  // regular expression's replacement text. In the row with an empty old value, the new one goes
  // right before the comment.
  const struct {
    const char* name;
    QByteArray before;
    const char* key;
    const char* value;
    QByteArray after;
  } cases[] = {
      {"comment holding the value", "memory_limit = 128M ; default 128M\n", "memory_limit", "512M",
       "memory_limit = 512M ; default 128M\n"},
      {"value holding =", "k = \"a=b\"\n", "k", "\"x\"", "k = \"x\"\n"},
      {"empty old value before a comment", "k = ;note\n", "k", "x", "k = x;note\n"},
      {"CRLF", "[PHP]\r\nmemory_limit = 128M\r\npost_max_size = 8M\r\n", "memory_limit", "512M",
       "[PHP]\r\nmemory_limit = 512M\r\npost_max_size = 8M\r\n"},
      {"no final newline", "a = 1\nmemory_limit=128M", "memory_limit", "1G",
       "a = 1\nmemory_limit=1G"},
      {"empty new value", "k = 1\n", "k", "", "k = \n"},
      {"quotes, slashes, backslashes and &",
       "error_log = \"/var/log/php.log\"\nsession.save_path = \"C:\\tmp\"\n", "error_log",
       "\"/tmp/it's & \\1 \\\\ /x&.log\"",
       "error_log = \"/tmp/it's & \\1 \\\\ /x&.log\"\nsession.save_path = \"C:\\tmp\"\n"},
      {"byte order mark and other UTF-8",
       "\xEF\xBB\xBF; Gr\xC3\xB6\xC3\x9F"
       "e\nk = 1\n",
       "k", "\xE2\x82\xAC",
       "\xEF\xBB\xBF; Gr\xC3\xB6\xC3\x9F"
       "e\n"
       "k = \xE2\x82\xAC\n"},
      {"blank lines and tabs around", "\n\n[xdebug]\n\txdebug.mode\t=\tdebug \n\n", "xdebug.mode",
       "off", "\n\n[xdebug]\n\txdebug.mode\t=\toff \n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = fileWith(c.before);
    const QString key = QString::fromUtf8(c.key);
    const QString value = QString::fromUtf8(c.value);
    ASSERT_NO_THROW(file->replace(key, value));
    EXPECT_EQ(IniTestFolder::read(file->filePath()), c.after);
    // The object must match the file without a reload.
    EXPECT_EQ(file->lines().join(u'\n').toUtf8(), c.after);
    // An emptied key is no longer found, so get() would have no value to dereference.
    if (!value.isEmpty()) {
      EXPECT_EQ(file->get(key)->value, value);
    }
  }
}

TEST_F(PhpConfigurationFileReplaceTest, FailsWithoutWritingWhenNothingWouldChange) {
  // A line feed in the value would start a line of its own, turning one setting into two: here an
  // `extension` line would follow `k`.
  const struct {
    const char* name;
    QByteArray text;
    const char* key;
    const char* value;
    ReplacementErrors error;
  } cases[] = {
      {"missing key", "k = 1\n", "missing", "2", ReplacementErrors::missingKey},
      {"same value", "k = 1\n", "k", "1", ReplacementErrors::unchangedLine},
      {"line feed in value", "k = 1\n", "k", "2\nextension=evil.so",
       ReplacementErrors::invalidValue},
      {"carriage return in value", "k = 1\n", "k", "2\r", ReplacementErrors::invalidValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = fileWith(c.text);
    ::chmod(QFile::encodeName(file->filePath()).constData(), 0600);
    struct stat before {};
    ::stat(QFile::encodeName(file->filePath()).constData(), &before);
    testing::internal::CaptureStdout();
    try {
      file->replace(QString::fromUtf8(c.key), QString::fromUtf8(c.value));
      // Without an exception the catch block is skipped, and its check with it.
      ADD_FAILURE() << "replace succeeded";
    } catch (const PhpConfigurationFile::ReplacementError& error) {
      EXPECT_EQ(error.code, c.error);
    }
    testing::internal::GetCapturedStdout();
    struct stat after {};
    ::stat(QFile::encodeName(file->filePath()).constData(), &after);
    // Comparing bytes cannot reveal a rewrite with the same content, but a new file renamed into
    // place has another inode.
    EXPECT_EQ(before.st_ino, after.st_ino) << "the file was rewritten";
    EXPECT_EQ(IniTestFolder::read(file->filePath()), c.text);
  }
}

TEST_F(PhpConfigurationFileReplaceTest, AValueReplacedByNothingIsNoLongerAKey) {
  const auto file = fileWith("k = 1\n");
  // Leaves `k = ` in the file, which the parser does not count as a key, so the second replacement
  // finds nothing to change and throws.
  file->replace(QStringLiteral("k"), QString());
  EXPECT_FALSE(file->has(QStringLiteral("k")));
  EXPECT_THROW(file->replace(QStringLiteral("k"), QStringLiteral("2")),
               PhpConfigurationFile::ReplacementError);
}

TEST_F(PhpConfigurationFileReplaceTest, WorksFromWhatIsOnDiskNotFromAnOlderCopy) {
  const auto file = fileWith("memory_limit = 128M\nextension=x.so\n");
  ASSERT_TRUE(file->extensions().at(0)->enabled());
  // An extension toggle and an editor changed the file after the object read it.
  folder.write(QStringLiteral("php.ini"),
               "; added by an editor\nmemory_limit = 128M\n; extension=x.so\n");

  file->replace(QStringLiteral("memory_limit"), QStringLiteral("1G"));

  EXPECT_EQ(IniTestFolder::read(file->filePath()),
            "; added by an editor\nmemory_limit = 1G\n; extension=x.so\n");
  EXPECT_EQ(file->get(QStringLiteral("memory_limit")), (ConfigValue{1, QStringLiteral("1G")}));
  ASSERT_EQ(file->extensions().size(), 1);
  EXPECT_FALSE(file->extensions().at(0)->enabled());
}

TEST_F(PhpConfigurationFileReplaceTest, KeepsTheModeAndTheSymbolicLink) {
  const QString target = folder.write(QStringLiteral("real.ini"), "a = 1\r\nb = 2");
  ::chmod(QFile::encodeName(target).constData(), 0640);
  const QString link = folder.path(QStringLiteral("linked.ini"));
  ASSERT_TRUE(QFile::link(target, link));
  // The object knows only the link's path. Renaming a new file over that path would leave a plain
  // file there and the target unchanged.
  PhpConfigurationFile file(link, QStringLiteral("a = 1\r\nb = 2"));

  file.replace(QStringLiteral("b"), QStringLiteral("3"));

  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(IniTestFolder::read(target), "a = 1\r\nb = 3");
  struct stat info {};
  ::stat(QFile::encodeName(target).constData(), &info);
  // The mask drops the file type bits, leaving the permissions together with the set-id and sticky
  // bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(PhpConfigurationFileReplaceTest, RefusesAFileThatIsNoLongerUtf8) {
  const auto file = fileWith("memory_limit = 128M\n");
  // The literal is split because `\xDF` would otherwise take the following `e` as another hex
  // digit. Decoding these bytes as UTF-8 and writing them back would lose the two Latin-1 letters.
  const QByteArray latin1 =
      "; Gr\xF6\xDF"
      "e\nmemory_limit = 128M\n";
  folder.write(QStringLiteral("php.ini"), latin1);

  testing::internal::CaptureStdout();
  EXPECT_THROW(file->replace(QStringLiteral("memory_limit"), QStringLiteral("1G")),
               FileSystemError);
  const std::string log = testing::internal::GetCapturedStdout();

  EXPECT_EQ(IniTestFolder::read(file->filePath()), latin1);
  EXPECT_NE(log.find("is not UTF-8 text"), std::string::npos) << log;
  // The object still answers from the text it was made with.
  EXPECT_EQ(file->get(QStringLiteral("memory_limit"))->value, QStringLiteral("128M"));
}

// The disk, except that every write fails as a full disk would.
class FailingWrites : public RealFileSystem {
public:
  // Only this write is overridden, so reading still works and a replacement gets as far as writing
  // before it fails.
  void writeString(const QString& path, const QString&) override {
    throw FileSystemError(FileSystemError::ioError, path, QStringLiteral("No space left"));
  }
};

TEST_F(PhpConfigurationFileReplaceTest, AFailedWriteChangesNeitherFileNorObject) {
  const auto file = fileWith("memory_limit = 128M\n");
  const ActiveFileSystem::Override disk(std::make_shared<FailingWrites>());

  testing::internal::CaptureStdout();
  EXPECT_THROW(file->replace(QStringLiteral("memory_limit"), QStringLiteral("1G")),
               FileSystemError);
  testing::internal::GetCapturedStdout();

  // The test reads through QFile, which the override does not affect, so this is the real content.
  EXPECT_EQ(IniTestFolder::read(file->filePath()), "memory_limit = 128M\n");
  // Holds only if the object takes on the new lines after the write has succeeded, not before.
  EXPECT_EQ(file->lines(), (QStringList{"memory_limit = 128M", ""}));
  EXPECT_EQ(file->get(QStringLiteral("memory_limit"))->value, QStringLiteral("128M"));
}

TEST_F(PhpConfigurationFileReplaceTest, ReloadKeepsTheObjectWhenTheFileIsGone) {
  const auto file = fileWith("k = 1\n");
  folder.write(QStringLiteral("php.ini"), "k = 2\n");
  ASSERT_TRUE(file->reload());
  EXPECT_EQ(file->get(QStringLiteral("k"))->value, QStringLiteral("2"));

  QFile::remove(file->filePath());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(file->reload());
  // The replacement needs the file's current content, so it fails even though the object still
  // knows the key.
  EXPECT_THROW(file->replace(QStringLiteral("k"), QStringLiteral("3")), FileSystemError);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(file->get(QStringLiteral("k"))->value, QStringLiteral("2"));
  // Writing from the object's own copy would have brought the deleted file back.
  EXPECT_FALSE(QFile::exists(file->filePath()));
}

}  // namespace
