/*
 * Follows the Xdebug modes from ini text to menu items. A value is split into known modes, the
 * last ini file holding the key supplies that value, and the linked installation supplies the
 * files. The active modes then decide which menu items are checked. The installation test also
 * swaps the current install of the shared PhpEnv, which has to be put back for the tests that
 * follow.
 */
#include "php/xdebug.h"

#include "php/active_php_installation.h"
#include "php/php_configuration_file.h"
#include "php/php_env.h"
#include "php/php_test_environment.h"

#include <gtest/gtest.h>

namespace {

// The text goes straight to PhpConfigurationFile, so the path need not exist on disk.
struct IniText {
  const char* path;
  const char* text;
};

// The order is part of the contract: the menu items are compared with this list index by index.
TEST(XdebugTest, KnowsTheSixModesInMenuOrder) {
  EXPECT_EQ(Xdebug::modes(),
            (QStringList{"develop", "coverage", "debug", "gcstats", "profile", "trace"}));
}

// Only commas separate modes and blanks are not trimmed: "debug, develop" gives "debug" and "
// develop", and the second matches no mode. Order and repeats are kept, empty pieces and unknown
// words are dropped, and the result is in lower case whatever the input.
TEST(XdebugTest, ReadsTheKnownModesOfAValue) {
  const struct {
    const char* value;
    QStringList expected;
  } cases[] = {
      {"debug,develop", {"debug", "develop"}},
      {"debug, develop", {"debug"}},
      {"off", {}},
      {"", {}},
      {"trace,trace", {"trace", "trace"}},
      {"Debug,DEVELOP", {"debug", "develop"}},  // as Xdebug reads them
      {"Debug, Develop", {"debug"}},
      {",coverage,,profile,", {"coverage", "profile"}},
      {"develop,coverage,debug,gcstats,profile,trace",
       {"develop", "coverage", "debug", "gcstats", "profile", "trace"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Xdebug::modesFromValue(QString::fromLatin1(c.value)), c.expected);
  }
}

// What decides is which file holds the key, not which has a mode switched on: with coverage in
// php.ini and off in a later file, the result is empty and not coverage. A commented line does not
// count, so gcstats from the earlier file stands, and its \r\n ending does not become part of the
// value. A comment after a value is cut off.
TEST(XdebugTest, TheLastIniFileHoldingTheModeDecides) {
  const struct {
    const char* name;
    QList<IniText> files;
    QStringList expected;
  } cases[] = {
      {"no files", {}, {}},
      {"no file holds the key", {{"/php.ini", "memory_limit = 1G\n"}}, {}},
      {"one file",
       {{"/php.ini", "memory_limit = 1G\nxdebug.mode=debug,develop\n"}},
       {"debug", "develop"}},
      {"in a section, spaced and commented",
       {{"/php.ini", "[xdebug]\nxdebug.mode = coverage,profile ; was debug\n"}},
       {"coverage", "profile"}},
      {"a blank after the comma", {{"/php.ini", "xdebug.mode = debug, develop\n"}}, {"debug"}},
      {"off", {{"/php.ini", "xdebug.mode = off\n"}}, {}},
      {"an empty value is no entry", {{"/php.ini", "xdebug.mode =\n"}}, {}},
      {"the later file wins",
       {{"/php.ini", "xdebug.mode = coverage\n"},
        {"/conf.d/20-xdebug.ini", "zend_extension=xdebug.so\nxdebug.mode = trace,trace\n"}},
       {"trace", "trace"}},
      {"the later file wins, even with nothing active",
       {{"/php.ini", "xdebug.mode = coverage\n"}, {"/conf.d/20-xdebug.ini", "xdebug.mode=off"}},
       {}},
      {"a commented line does not hold the key",
       {{"/php.ini", "xdebug.mode = gcstats\r\n"},
        {"/conf.d/20-xdebug.ini", "; xdebug.mode = debug\n"}},
       {"gcstats"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniFiles files;
    for (const IniText& file : c.files) {
      files.append(std::make_shared<PhpConfigurationFile>(QString::fromUtf8(file.path),
                                                          QString::fromUtf8(file.text)));
    }
    EXPECT_EQ(Xdebug::activeModes(files), c.expected);
  }
}

TEST(XdebugTest, ReadsTheModesOfTheLinkedInstallation) {
  PhpTestEnvironment env;
  env.setLinkedVersion(QStringLiteral("8.2.10"));
  env.setLimits(QStringLiteral("128M"), QStringLiteral("2M"), QStringLiteral("8M"));
  env.addFile(QStringLiteral("/usr/local/etc/php/8.2/php.ini"),
              QStringLiteral("xdebug.mode = coverage\n"));
  env.addFile(QStringLiteral("/usr/local/etc/php/8.2/conf.d/ext-xdebug.ini"),
              QStringLiteral("zend_extension=xdebug.so\nxdebug.mode=develop,debug\n"));
  // The scripted answer names the one scanned file, which together with php.ini makes the two ini
  // files expected below. The scanned file comes later, so develop,debug wins over php.ini's
  // coverage.
  env.command->setCommand(PhpTestEnvironment::scannedFilesCommand(),
                          QStringLiteral("/usr/local/etc/php/8.2/conf.d/ext-xdebug.ini"));
  const auto installation = std::make_shared<const ActivePhpInstallation>();
  ASSERT_EQ(installation->iniFiles().size(), 2);
  EXPECT_EQ(Xdebug::activeModes(installation.get()), (QStringList{"develop", "debug"}));
  // Without an installation there are no active modes, and null is a valid argument.
  EXPECT_TRUE(Xdebug::activeModes(nullptr).isEmpty());

  // The menu's items come from the shared environment's linked installation.
  PhpEnv& shared = PhpEnv::shared();
  // Kept so that the shared object can be restored at the end. The checks in between are EXPECT
  // and not ASSERT, so a failed one does not skip the restore.
  const auto previous = shared.currentInstall();
  shared.setCurrentInstall(installation);
  // The overload without arguments reads the current install; the one with a list gives the
  // expected items for known modes.
  EXPECT_EQ(Xdebug::modeMenuItems(), Xdebug::modeMenuItems({"develop", "debug"}));
  shared.setCurrentInstall(nullptr);
  EXPECT_TRUE(Xdebug::activeModes().isEmpty());
  EXPECT_EQ(Xdebug::modeMenuItems(), Xdebug::modeMenuItems({}));
  shared.setCurrentInstall(previous);
}

TEST(XdebugTest, OffersOneItemPerModeCheckedWhenActive) {
  // The active modes are out of menu order and trace comes twice, yet there must be six items, one
  // per mode, in the order of modes().
  const QList<XdebugMenuItem> items = Xdebug::modeMenuItems({"trace", "debug", "trace"});
  ASSERT_EQ(items.size(), 6);
  for (qsizetype i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].mode, Xdebug::modes()[i]);
    EXPECT_EQ(items[i].title, items[i].mode);
    EXPECT_EQ(items[i].checked, items[i].mode == "debug" || items[i].mode == "trace");
  }
  for (const XdebugMenuItem& item : Xdebug::modeMenuItems({})) {
    EXPECT_FALSE(item.checked) << item.mode.toStdString();
  }
}

}  // namespace
