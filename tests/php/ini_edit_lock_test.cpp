/*
 * Tests that edits of one ini file are serialized, however the file is named. The first test
 * checks the key that identifies a file; the second runs two kinds of edits against a real file
 * from two threads and compares the final bytes.
 */
#include "php/ini_edit_lock.h"
#include "php/ini_test_folder.h"
#include "php/php_configuration_file.h"
#include "support/scoped_environment_variable.h"

#include <QFile>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(IniEditLockTest, ALinkAndItsTargetShareOneKey) {
  IniTestFolder folder;
  const QString target = folder.write(QStringLiteral("php.ini"), "");
  const QString link = folder.path(QStringLiteral("link.ini"));
  ASSERT_TRUE(QFile::link(target, link));
  EXPECT_EQ(IniEditLock::canonicalKey(link), IniEditLock::canonicalKey(target));
  // A path that does not exist still gets a key, with its ".." resolved.
  EXPECT_EQ(IniEditLock::canonicalKey(QStringLiteral("/no/such/../file.ini")),
            QStringLiteral("/no/file.ini"));
}

// Value replacements and extension toggles of one file, from two threads at once: each edit
// starts from what the one before it wrote, so none is lost.
TEST(IniEditLockTest, ConcurrentReplacementsAndTogglesLoseNothing) {
  const ScopedEnvironmentVariable testMode("TEST_MODE", "1");
  IniTestFolder folder;
  // CRLF line ends, quotes and an ampersand are included because the edits must carry them over
  // unchanged.
  const QByteArray original =
      "[PHP]\r\nmemory_limit = 0M\r\nextension=x.so\r\n; a comment & \"quotes\"\r\n";
  const QString path = folder.write(QStringLiteral("php.ini"), original);
  const auto file = std::make_shared<PhpConfigurationFile>(path, QString::fromUtf8(original));
  const auto extension = file->extensions().at(0);
  constexpr int rounds = 12;

  std::thread replacing([&] {
    for (int round = 1; round <= rounds; ++round) {
      file->replace(QStringLiteral("memory_limit"), QString::number(round) + u'M');
    }
  });
  std::thread toggling([&] {
    // Thirteen toggles, an odd number, take the extension from enabled to disabled; losing a
    // single one would leave it enabled.
    for (int round = 0; round < rounds + 1; ++round) {
      extension->toggle();
    }
  });
  // Both threads must finish before the file is read. The last replacement wrote 12M, whatever the
  // interleaving.
  replacing.join();
  toggling.join();

  EXPECT_FALSE(extension->enabled());
  EXPECT_EQ(IniTestFolder::read(path),
            "[PHP]\r\nmemory_limit = 12M\r\n; extension=x.so\r\n; a comment & \"quotes\"\r\n");
}

}  // namespace
