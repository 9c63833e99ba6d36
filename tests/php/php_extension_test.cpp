/*
 * Checks how PhpExtension recognises an extension line of an ini file, takes the name and state
 * from it, and switches it on or off by its leading comment mark. The first tests work on strings
 * alone; the toggle tests edit files in a temporary folder and compare their bytes afterwards. A
 * toggle has to keep object and file in step: after a successful edit line() and enabled() follow
 * the file, and after a failed one the object and the file stay as they were.
 */
#include "php/php_extension.h"
#include "php/ini_test_folder.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "support/recording_main_menu.h"
#include "support/scoped_environment_variable.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(PhpExtensionTest, RecognisesWholeExtensionLinesOnly) {
  // One blank may stand on each side of the equals sign, two may not, and nothing but a "\r" may
  // follow the .so and its quote. A bare name such as xdebug without .so is not recognised.
  const struct {
    const char* line;
    const char* name;  // nullptr: no extension line
    bool enabled;
  } cases[] = {
      {"extension=xdebug", nullptr, false},
      {"extension=opcache", nullptr, false},
      {"extension = x.so", "x", true},
      {"extension  =  x.so", nullptr, false},
      {"    extension=x.so", nullptr, false},
      {"extension=x.so ; note", nullptr, false},
      {"extension=x.so ", nullptr, false},
      {"extension=\"/a/b/imagick.so\"", "imagick", true},
      {";extension=imagick.so", "imagick", false},
      {"; extension=imagick.so", "imagick", false},
      {";  extension=imagick.so", nullptr, false},
      {";\textension=imagick.so", "imagick", false},
      {";\u00a0zend_extension=xdebug.so", "xdebug", false},  // any one blank, Unicode's too
      {";;extension=imagick.so", nullptr, false},
      {"zend_extension=\"/a/b/xdebug.so\"", "xdebug", true},
      {"; zend_extension=\"xdebug.so\"", "xdebug", false},
      {"extension=php_sodium.so", "php_sodium", true},
      {"extension=x.so\r", "x", true},  // a CRLF file's line keeps its "\r"
      {"Extension=x.so", nullptr, false},
      {"xextension=x.so", nullptr, false},
      {"extension=.so", nullptr, false},
      {"extension=\"a;b.so\"", "a;b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const QString line = QString::fromUtf8(c.line);
    EXPECT_EQ(PhpExtension::isExtensionLine(line), c.name != nullptr);
    // The constructor is tried only on recognised lines. The name is the last part of the path
    // without .so, so /a/b/imagick.so gives imagick, while line() keeps the text unchanged because
    // toggling looks for exactly that line.
    if (c.name) {
      const PhpExtension extension(line, QStringLiteral("/php.ini"));
      EXPECT_EQ(extension.name(), QString::fromUtf8(c.name));
      EXPECT_EQ(extension.enabled(), c.enabled);
      EXPECT_EQ(extension.line(), line);
      EXPECT_EQ(extension.file(), QStringLiteral("/php.ini"));
    }
  }
}

TEST(PhpExtensionTest, TakesTheExtensionLinesInOrderAndSkipsNamelessOnes) {
  // Of four lines two remain: memory_limit is no extension line, and /.so has nothing between the
  // slash and the suffix. The disabled b is kept as well, and the order is that of the file, not
  // of the names.
  const auto extensions = PhpExtension::from(
      {"; extension=b.so", "memory_limit = 1G", "extension=/.so", "zend_extension=a.so"},
      QStringLiteral("/php.ini"));
  ASSERT_EQ(extensions.size(), 2);
  EXPECT_EQ(extensions[0]->name(), QStringLiteral("b"));
  EXPECT_EQ(extensions[1]->name(), QStringLiteral("a"));
}

TEST(PhpExtensionTest, TogglesTheCommentMarkAndAtMostOneBlank) {
  // Disabling puts "; " in front, enabling takes away the semicolon and one blank. A line written
  // as ";extension=x.so" therefore comes back from two toggles as "; extension=x.so".
  const struct {
    const char* line;
    const char* toggled;
  } cases[] = {
      {"extension=x.so", "; extension=x.so"},
      {"; extension=x.so", "extension=x.so"},
      {";extension=x.so", "extension=x.so"},
      {";\textension=x.so", "extension=x.so"},
      {"; zend_extension=\"xdebug.so\"", "zend_extension=\"xdebug.so\""},
      {"extension=x.so\r", "; extension=x.so\r"},
      {"extension=\"a;b.so\"", "extension=\"a;b.so\""},  // nothing to remove
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(PhpExtension::toggledLine(QString::fromUtf8(c.line)), QString::fromUtf8(c.toggled));
  }
}

// Toggles run the real sed through the real shell on files in a temporary folder.
class PhpExtensionToggleTest : public testing::Test {
protected:
  // The extension object for line `index` of `bytes`, written to `name`.
  std::shared_ptr<PhpExtension> extensionIn(const QByteArray& bytes, int index,
                                            const QString& name = QStringLiteral("php.ini")) {
    // The line is cut at "\n" only, so in a CRLF file it keeps its "\r", as the toggle needs to
    // find it again. `index` counts from zero.
    const QString path = folder.write(name, bytes);
    return std::make_shared<PhpExtension>(QString::fromUtf8(bytes).split(u'\n').at(index), path);
  }

  // With this variable set a toggle asks for no menu rebuild, so most tests here need no menu.
  ScopedEnvironmentVariable testMode{"TEST_MODE", "1"};
  IniTestFolder folder;
};

TEST_F(PhpExtensionToggleTest, ChangesExactlyTheLinesEqualToItsOwn) {
  const struct {
    const char* name;
    QByteArray before;
    int line;
    QByteArray after;
    bool enabled;
  } cases[] = {
      {"disable beside zend and commented lines",
       "zend_extension=x.so\nextension=x.so\n; extension=x.so\nextension=x.so.bak\n", 1,
       "zend_extension=x.so\n; extension=x.so\n; extension=x.so\nextension=x.so.bak\n", false},
      {"enable without a blank", "memory_limit = 1G\n;extension=x.so\n", 1,
       "memory_limit = 1G\nextension=x.so\n", true},
      {"enable zend with quotes and slashes", "; zend_extension=\"/a/b/xdebug.so\"\n", 0,
       "zend_extension=\"/a/b/xdebug.so\"\n", true},
      {"every equal line", "extension=x.so\n[PHP]\nextension=x.so\n", 0,
       "; extension=x.so\n[PHP]\n; extension=x.so\n", false},
      {"CRLF", "[PHP]\r\nextension=x.so\r\nextension=y.so\r\n", 1,
       "[PHP]\r\n; extension=x.so\r\nextension=y.so\r\n", false},
      {"no final newline", "a = 1\n; extension=x.so", 1, "a = 1\nextension=x.so", true},
      {"special characters", "; extension=\"/it's/[a]*&\\\\.so\"\nb=&\n", 0,
       "extension=\"/it's/[a]*&\\\\.so\"\nb=&\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto extension = extensionIn(c.before, c.line);
    extension->toggle();
    EXPECT_EQ(IniTestFolder::read(extension->file()), c.after);
    EXPECT_EQ(extension->enabled(), c.enabled);
    // The object must now hold the line as it stands in the file, or the next toggle would not
    // find it.
    EXPECT_EQ(extension->line(), QString::fromUtf8(c.after).split(u'\n').at(c.line));
  }
}

TEST_F(PhpExtensionToggleTest, ASecondToggleUndoesTheFirst) {
  const QByteArray original = "extension=x.so\n; extension=x.so\nzend_extension=x.so\n";
  const auto extension = extensionIn(original, 0);
  extension->toggle();
  EXPECT_FALSE(extension->enabled());
  extension->toggle();
  EXPECT_TRUE(extension->enabled());
  // The line that was commented out from the start became active too: both equalled the first.
  EXPECT_EQ(IniTestFolder::read(extension->file()),
            "extension=x.so\nextension=x.so\nzend_extension=x.so\n");
}

TEST_F(PhpExtensionToggleTest, EditsTheTargetOfALinkedFileAndKeepsTheLink) {
  const QString target = folder.write(QStringLiteral("ext-x.ini"), "extension=x.so\n");
  const QString link = folder.path(QStringLiteral("linked.ini"));
  ASSERT_TRUE(QFile::link(target, link));
  PhpExtension extension(QStringLiteral("extension=x.so"), link);
  extension.toggle();
  // An edit that replaced the file at the given path would leave a plain file where the link was
  // and the target unchanged.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(IniTestFolder::read(target), "; extension=x.so\n");
  EXPECT_FALSE(extension.enabled());
}

TEST_F(PhpExtensionToggleTest, AFailedEditChangesNothingAndIsLogged) {
  const struct {
    const char* name;
    // In the second case the literal is split after \xDF because the letter e that follows would
    // otherwise be read as one more hex digit.
    QByteArray onDisk;
    const char* line;
    const char* logged;
  } cases[] = {
      {"line gone", "; extension=x.so\n", "extension=x.so", "no longer holds it"},
      {"not UTF-8",
       "; Gr\xF6\xDF"
       "e\nextension=x.so\n",
       "extension=x.so", "is not UTF-8 text"},
      {"nothing to remove", "extension=\"a;b.so\"\n", "extension=\"a;b.so\"", "no leading"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder.write(QStringLiteral("php.ini"), c.onDisk);
    PhpExtension extension(QString::fromUtf8(c.line), path);
    // Taken before the toggle, since the starting state differs between the cases: a;b.so reads as
    // disabled, the others as enabled.
    const bool wasEnabled = extension.enabled();
    testing::internal::CaptureStdout();
    extension.toggle();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(extension.enabled(), wasEnabled);
    EXPECT_EQ(extension.line(), QString::fromUtf8(c.line));
    EXPECT_EQ(IniTestFolder::read(path), c.onDisk);
  }
}

TEST_F(PhpExtensionToggleTest, AMissingFileIsLogged) {
  PhpExtension extension(QStringLiteral("extension=x.so"), folder.path(QStringLiteral("gone")));
  testing::internal::CaptureStdout();
  extension.toggle();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("[E] Could not read"), std::string::npos);
  EXPECT_TRUE(extension.enabled());
}

TEST_F(PhpExtensionToggleTest, AsksForAMenuRebuildOutsideTests) {
  const auto menu = std::make_shared<RecordingMainMenu>();
  const ActiveMainMenu::Override installed(menu);
  const auto extension = extensionIn("extension=x.so\n", 0);

  extension->toggle();
  EXPECT_TRUE(menu->calls().isEmpty());

  // Hides the fixture's TEST_MODE until the end of the test. The menu recorded nothing for the
  // first toggle, so the single call expected below belongs to the second.
  const ScopedEnvironmentVariable outsideTests("TEST_MODE");
  extension->toggle();
  EXPECT_EQ(menu->calls(), QStringList{"rebuildMenu"});
}

}  // namespace
