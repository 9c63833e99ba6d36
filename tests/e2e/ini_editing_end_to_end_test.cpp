/*
 * Edits ini files under the fake Homebrew prefix through PhpExtension::toggle and
 * PhpConfigurationFile::replace, then checks the result from three sides: the bytes on disk, the
 * state the edited object reports and what a real PHP process loads or reports. The objects to
 * edit come from an ActivePhpInstallation, so a test that needs a special file layout places the
 * file first and constructs the installation afterwards. The expected bytes are built from the
 * whole original text, so a stray change elsewhere in the file fails as well.
 */
#include "end_to_end_test.h"
#include "real_php.h"

#include "base/files/file_system_error.h"
#include "php/active_php_installation.h"
#include "php/ini_file_lookup.h"
#include "php/php_configuration_file.h"
#include "php/php_extension.h"
#include "support/thrown_error.h"

#include <QFileInfo>

#include <gmock/gmock.h>

#include <filesystem>

using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

const QString calendar = QStringLiteral("calendar");

QString calendarIni() {
  return FakeHomebrew::confDPath(QStringLiteral("8.2"), QStringLiteral("ext-calendar.ini"));
}

QString phpIni() {
  return FakeHomebrew::iniPath(QStringLiteral("8.2"));
}

// The answer has to follow the ini files as they stand at the call: the toggle test expects true,
// false and true again within one case.
bool phpLoads(const QString& module) {
  return RealPhp::modules().contains(module);
}

// The extension named `name` of `file` that is in the state `enabled`, if the installation has it.
std::shared_ptr<PhpExtension> extensionOf(const ActivePhpInstallation& installation,
                                          const QString& file, const QString& name, bool enabled) {
  // The state is part of the match because one file can mention an extension more than once. In
  // the last toggle case a commented calendar line stands above the active one, and asking for
  // `enabled` true passes over it. The first match wins; without one the result is null, which
  // callers assert against before use.
  for (const auto& extension : allExtensions(installation.iniFiles())) {
    if (extension->file() == file && extension->name() == name && extension->enabled() == enabled) {
      return extension;
    }
  }
  return nullptr;
}

// Paths are compared as plain strings, so for a linked file this takes the path of the link, not
// that of the real file which placeIniFile returns.
std::shared_ptr<PhpConfigurationFile> iniFileAt(const ActivePhpInstallation& installation,
                                                const QString& path) {
  for (const auto& file : installation.iniFiles()) {
    if (file->filePath() == path) {
      return file;
    }
  }
  return nullptr;
}

// `bytes` with its one occurrence of `from` replaced by `to`.
QByteArray withReplaced(QByteArray bytes, const QByteArray& from, const QByteArray& to) {
  // A wrong count records a failure but does not stop the replacement, which would then change
  // every occurrence, or nothing if there is none. `bytes` is a copy, so the caller's text stays
  // usable for later comparisons.
  EXPECT_EQ(bytes.count(from), 1) << from.toStdString();
  return bytes.replace(from, to);
}

// fs::status follows symbolic links, so this is the mode of the target even when `path` is a link.
fs::perms modeOf(const QString& path) {
  return fs::status(path.toStdString()).permissions();
}

// Puts `text` at `path`; a linked file goes to the user's own folder, with `path` a symbolic link
// to it, as dotfile managers lay it out. Returns the path of the real file.
QString placeIniFile(const QString& path, const QByteArray& text, bool linked) {
  QString real = path;
  // Removes a link itself and not its target. Without this, the case after the linked one would
  // write through the leftover link, and create_symlink would fail on a path that exists. A
  // missing file is no error here.
  fs::remove(path.toStdString());
  if (linked) {
    real = FakeHomebrew::home() + QStringLiteral("/dotfiles/") + QFileInfo(path).fileName();
    fs::create_directories(fs::path(real.toStdString()).parent_path());
    // The link may dangle for a moment: its target is written just below.
    fs::create_symlink(real.toStdString(), path.toStdString());
  }
  // The file must exist before its mode can be set; the three bits below add up to 0640.
  FakeHomebrew::writeBytes(real, text);
  // An unusual mode, so a rewrite that loses it shows.
  fs::permissions(real.toStdString(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  return real;
}

class IniEditingEndToEndTest : public EndToEndTest {};

// Each case toggles the same object twice, off and on again. The first toggle may only put "; "
// before the extension line, and the second must restore the original bytes exactly, line endings
// and a missing final newline included.
TEST_F(IniEditingEndToEndTest, togglingAnExtensionIsSeenByRealPhpAndChangesOnlyItsLine) {
  // A folder whose name holds what sed and the shell treat specially, with PHP's own calendar.so.
  const QString oddFolder = FakeHomebrew::home() + QStringLiteral("/ext & more\\odd");
  const QString extensionFolder =
      RealPhp::run({QStringLiteral("-r"), QStringLiteral("echo PHP_EXTENSION_DIR;")});
  fs::create_directories(oddFolder.toStdString());
  // The odd folder only links to the real module, so PHP loads a library built for it through a
  // path that is hard to quote.
  fs::create_symlink((extensionFolder + QStringLiteral("/calendar.so")).toStdString(),
                     (oddFolder + QStringLiteral("/calendar.so")).toStdString());
  // The folder name holds a single backslash, before the `o` of `odd`. That pair is no escape in a
  // quoted ini value, so PHP reads the path as written.
  const QByteArray oddLine = "extension=\"" + oddFolder.toUtf8() + "/calendar.so\"";

  struct Case {
    const char* name;
    QByteArray text;
    // Must occur once in `text`, as withReplaced demands. It leaves out the line ending, so the
    // CRLF case also proves that the \r survives.
    QByteArray line;  // the extension line as it stands in `text`
    bool linked = false;
  };
  // In the last case two commented lines naming calendar.so precede the active line. An edit that
  // lands on either of them fails the byte comparison, because only `oddLine` is expected to
  // change.
  const Case cases[] = {
      {"LF", "[calendar]\nextension=\"calendar.so\"\n", "extension=\"calendar.so\""},
      {"CRLF", "[calendar]\r\nextension=\"calendar.so\"\r\n", "extension=\"calendar.so\""},
      {"no final newline", "[calendar]\nextension=\"calendar.so\"", "extension=\"calendar.so\""},
      {"symbolic link", "[calendar]\nextension=\"calendar.so\"\n", "extension=\"calendar.so\"",
       true},
      {"quotes, slashes, backslashes and &",
       "[calendar]\n"
       "; \"quoted\" / slashed \\ backslashed & ampersand: extension=\"calendar.so\"\n"
       ";extension=\"calendar.so\"\n" +
           oddLine + "\n",
       oddLine},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const QString real = placeIniFile(calendarIni(), test.text, test.linked);
    const fs::perms mode = modeOf(real);
    const ActivePhpInstallation installation;
    const auto extension = extensionOf(installation, calendarIni(), calendar, true);
    ASSERT_TRUE(extension);
    // Without this, finding the module absent after the first toggle would prove nothing.
    ASSERT_TRUE(phpLoads(calendar));

    // Both toggles must print nothing. The results in between are kept in variables, since the
    // second toggle undoes them and since a check failing here would print its message into the
    // captured text.
    testing::internal::CaptureStdout();
    extension->toggle();
    const QByteArray disabled = FakeHomebrew::readBytes(real);
    const bool loadedWhenDisabled = phpLoads(calendar);
    const bool enabledAfterFirst = extension->enabled();
    extension->toggle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_FALSE(enabledAfterFirst);
    // For example, extension="calendar.so" is expected to become ; extension="calendar.so" with
    // the rest of the file untouched.
    EXPECT_EQ(disabled, withReplaced(test.text, test.line, "; " + test.line));
    EXPECT_FALSE(loadedWhenDisabled);
    EXPECT_TRUE(extension->enabled());
    EXPECT_EQ(FakeHomebrew::readBytes(real), test.text);
    EXPECT_TRUE(phpLoads(calendar));
    EXPECT_EQ(modeOf(real), mode);
    // A rewrite that put a new file in the place of the link would make this false for the linked
    // case and leave the real file unedited.
    EXPECT_EQ(QFileInfo(calendarIni()).isSymLink(), test.linked);
  }
}

TEST_F(IniEditingEndToEndTest, anXdebugModeReplacedInItsIniIsWhatRealPhpReports) {
  if (!FakeHomebrew::xdebugInstalled()) {
    GTEST_SKIP() << "Debian's Xdebug for PHP 8.2 (package php8.2-xdebug) is not installed";
  }
  const QString xdebugIni =
      FakeHomebrew::confDPath(QStringLiteral("8.2"), QStringLiteral("ext-xdebug.ini"));
  const ActivePhpInstallation installation;
  // The extension is looked up in its disabled state, so the single toggle below switches it on.
  const auto xdebug = extensionOf(installation, xdebugIni, QStringLiteral("xdebug"), false);
  ASSERT_TRUE(xdebug);
  xdebug->toggle();
  ASSERT_TRUE(phpLoads(QStringLiteral("xdebug")));
  EXPECT_EQ(RealPhp::iniGet(QStringLiteral("xdebug.mode")), QStringLiteral("debug,develop"));

  // The file was read before the toggle; the replace must keep the toggle's line.
  const auto file = lastIniFileWithKey(installation.iniFiles(), QStringLiteral("xdebug.mode"));
  ASSERT_TRUE(file);
  // The byte comparison in the loop reads this file, so the key must not have been found in
  // another one.
  ASSERT_EQ(file->filePath(), xdebugIni);
  struct Case {
    const char* mode;
    const char* iniGet;       // PHP reads a bare "off" as its boolean false
    const char* activeModes;  // what Xdebug runs with
  };
  // The cases run in sequence on the same object, each replacing the value the one before wrote.
  // The second shows why two expectations are needed: ini_get returns the modes in the order
  // written, while xdebug_info lists coverage before debug.
  const Case cases[] = {
      {"coverage", "coverage", "coverage"},
      {"debug,coverage,profile", "debug,coverage,profile", "coverage,debug,profile"},
      {"off", "", ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.mode);
    file->replace(QStringLiteral("xdebug.mode"), QLatin1String(test.mode));
    EXPECT_EQ(RealPhp::iniGet(QStringLiteral("xdebug.mode")), QLatin1String(test.iniGet));
    EXPECT_EQ(RealPhp::run({QStringLiteral("-r"),
                            QStringLiteral("echo implode(',', xdebug_info('mode'));")}),
              QLatin1String(test.activeModes));
    EXPECT_EQ(
        FakeHomebrew::readBytes(xdebugIni),
        QByteArray("[xdebug]\nzend_extension=\"xdebug.so\"\nxdebug.mode=") + test.mode + "\n");
    // The object keeps the text of the file, so it still says "off" where PHP reports an empty
    // string.
    EXPECT_EQ(file->get(QStringLiteral("xdebug.mode"))->value, QLatin1String(test.mode));
  }
}

TEST_F(IniEditingEndToEndTest, aReplacedValueChangesOnlyItsBytesWhateverTheFileLooksLike) {
  // Read once before the loop, because each case overwrites php.ini and the variants must all
  // derive from the same original.
  const QByteArray lf = FakeHomebrew::readBytes(phpIni());
  QByteArray crlf = lf;
  crlf.replace("\n", "\r\n");
  QByteArray unterminated = lf;
  unterminated.chop(1);
  // The four backslashes in the literal are two in the file, which PHP reads as one inside a
  // quoted value.
  const QByteArray withErrorLog = lf + "error_log = \"/tmp/a & b\\\\c 'q'.log\"\n";

  struct Case {
    const char* name;
    QByteArray text;
    const char* key;
    const char* value;     // as written in the file
    const char* phpValue;  // as PHP reports it
    QByteArray from;       // the bytes that change
    QByteArray to;
    bool linked = false;
  };
  // `from` and `to` include the line ending where it matters: with CRLF, "-1\r\n" must become
  // "512M\r\n". In the last case `value` carries its quotes and a doubled backslash, while
  // `phpValue` has neither quotes nor the second backslash.
  const Case cases[] = {
      {.name = "CRLF",
       .text = crlf,
       .key = "memory_limit",
       .value = "512M",
       .phpValue = "512M",
       .from = "memory_limit = -1\r\n",
       .to = "memory_limit = 512M\r\n"},
      {.name = "no final newline",
       .text = unterminated,
       .key = "date.timezone",
       .value = "Europe/Berlin",
       .phpValue = "Europe/Berlin",
       .from = "date.timezone = UTC",
       .to = "date.timezone = Europe/Berlin"},
      {.name = "symbolic link",
       .text = lf,
       .key = "memory_limit",
       .value = "512M",
       .phpValue = "512M",
       .from = "memory_limit = -1\n",
       .to = "memory_limit = 512M\n",
       .linked = true},
      {.name = "byte order mark",
       .text = "\xef\xbb\xbf" + lf,
       .key = "memory_limit",
       .value = "512M",
       .phpValue = "512M",
       .from = "memory_limit = -1\n",
       .to = "memory_limit = 512M\n"},
      {.name = "quotes, slashes, backslashes and &",
       .text = withErrorLog,
       .key = "error_log",
       .value = "\"/var/log/x & y\\\\z/'r'&.log\"",
       .phpValue = "/var/log/x & y\\z/'r'&.log",
       .from = "\"/tmp/a & b\\\\c 'q'.log\"",
       .to = "\"/var/log/x & y\\\\z/'r'&.log\""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const QString real = placeIniFile(phpIni(), test.text, test.linked);
    const fs::perms mode = modeOf(real);
    const ActivePhpInstallation installation;
    const auto file = iniFileAt(installation, phpIni());
    ASSERT_TRUE(file);

    testing::internal::CaptureStdout();
    file->replace(QLatin1String(test.key), QString::fromUtf8(test.value));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    EXPECT_EQ(FakeHomebrew::readBytes(real), withReplaced(test.text, test.from, test.to));
    EXPECT_EQ(RealPhp::iniGet(QLatin1String(test.key)), QString::fromUtf8(test.phpValue));
    // Compared with `value` and not `phpValue`: the object returns the spelling in the file,
    // quotes and escapes included.
    EXPECT_EQ(file->get(QLatin1String(test.key))->value, QString::fromUtf8(test.value));
    EXPECT_EQ(modeOf(real), mode);
    EXPECT_EQ(QFileInfo(phpIni()).isSymLink(), test.linked);
  }
}

TEST_F(IniEditingEndToEndTest, anIniFileNoLongerInUtf8IsNeitherEditedNorReEncoded) {
  const ActivePhpInstallation installation;
  const auto file = iniFileAt(installation, phpIni());
  const auto extension = extensionOf(installation, calendarIni(), calendar, true);
  ASSERT_TRUE(file && extension);
  // Saved in Latin-1 by the user's editor after the installation read them.
  const QByteArray latin1Ini = FakeHomebrew::readBytes(phpIni()) + "; caf\xe9\n";
  // Neither byte is valid UTF-8 where it stands: \xe9 would need continuation bytes after it, and
  // \xa9 is one without a lead byte. Both sit in comments at the end, so PHP still reads the
  // settings above them.
  const QByteArray latin1Calendar = FakeHomebrew::readBytes(calendarIni()) + "; \xa9 1999\n";
  FakeHomebrew::writeBytes(phpIni(), latin1Ini);
  FakeHomebrew::writeBytes(calendarIni(), latin1Calendar);

  testing::internal::CaptureStdout();
  // The two refusals surface differently. The replace fails with an error whose code failureOf
  // returns; the toggle is called bare, so its refusal shows in the log and in the unchanged
  // state.
  const FileSystemError::Code failure =
      failureOf([&] { file->replace(QStringLiteral("memory_limit"), QStringLiteral("512M")); });
  extension->toggle();
  const std::string log = testing::internal::GetCapturedStdout();

  EXPECT_EQ(failure, FileSystemError::invalidEncoding);
  EXPECT_THAT(log, HasSubstr("[E] Not editing " + phpIni().toStdString() +
                             " to set memory_limit: the file is not UTF-8 text"));
  EXPECT_THAT(log, HasSubstr("[E] Not editing " + calendarIni().toStdString() +
                             " to toggle an extension: the file is not UTF-8 text."));
  EXPECT_EQ(FakeHomebrew::readBytes(phpIni()), latin1Ini);
  EXPECT_EQ(FakeHomebrew::readBytes(calendarIni()), latin1Calendar);
  // The objects must not run ahead of the disk: after a refused edit they still report the old
  // state and value.
  EXPECT_TRUE(extension->enabled());
  EXPECT_EQ(file->get(QStringLiteral("memory_limit"))->value, QStringLiteral("-1"));
  EXPECT_EQ(RealPhp::iniGet(QStringLiteral("memory_limit")), QStringLiteral("-1"));
  EXPECT_TRUE(phpLoads(calendar));
}

}  // namespace
