/*
 * Tests two lookups over an ordered list of ini files: collecting their extensions, and finding
 * the file whose setting takes effect. The files are built from text in memory, and the order of
 * the list is the order in which they apply.
 */
#include "php/ini_file_lookup.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<PhpConfigurationFile> iniFile(const char* path, const char* text) {
  return std::make_shared<PhpConfigurationFile>(QString::fromUtf8(path), QString::fromUtf8(text));
}

TEST(IniFileLookupTest, ListsExtensionsFileAfterFileInLineOrder) {
  // b stands before a to show that nothing is sorted. A commented-out extension and a
  // zend_extension both count, and a file without extensions adds nothing.
  const IniFiles files{iniFile("/php.ini", "extension=b.so\n; extension=a.so\n"),
                       iniFile("/conf.d/none.ini", "memory_limit = 1G\n"),
                       iniFile("/conf.d/ext.ini", "zend_extension=c.so\n")};
  QStringList names;
  for (const auto& extension : allExtensions(files)) {
    names << extension->name() + u'@' + extension->file();
  }
  EXPECT_EQ(names, (QStringList{"b@/php.ini", "a@/php.ini", "c@/conf.d/ext.ini"}));
  EXPECT_TRUE(allExtensions({}).isEmpty());
}

TEST(IniFileLookupTest, TheLastFileHoldingTheKeyWins) {
  const auto php = iniFile("/php.ini", "xdebug.mode = off\nmemory_limit = 1G\n");
  const auto xdebug = iniFile("/conf.d/xdebug.ini", "[xdebug]\nxdebug.mode = debug\n");
  // Comes last but has the key only in a comment, so it must not win over xdebug.ini.
  const auto other = iniFile("/conf.d/z.ini", "; xdebug.mode = coverage\n");
  const IniFiles files{php, xdebug, other};
  EXPECT_EQ(lastIniFileWithKey(files, QStringLiteral("xdebug.mode")), xdebug);
  EXPECT_EQ(lastIniFileWithKey(files, QStringLiteral("memory_limit")), php);
  EXPECT_EQ(lastIniFileWithKey(files, QStringLiteral("missing")), nullptr);
  EXPECT_EQ(lastIniFileWithKey({}, QStringLiteral("xdebug.mode")), nullptr);
}

}  // namespace
