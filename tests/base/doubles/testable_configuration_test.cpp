/*
 * Checks how a JSON document becomes a TestableConfiguration and how that configuration takes over
 * the process's shell, commands, file system, paths and architecture. The decoding tests start
 * from the fixture, spoil a copy of it and compare the member path and message of the error
 * thrown. Installation is driven by an environment variable and lasts as long as the process, so
 * the tests that expect it to succeed, or to stop the program, run it in a death test's child.
 * There the exit code carries the verdict: 0 for right answers, 2 for a wrong one, 1 for an
 * unusable document.
 */
#include "base/doubles/testable_configuration.h"

#include "base/files/active_file_system.h"
#include "base/machine_architecture.h"
#include "base/paths.h"
#include "base/process/active_command.h"
#include "base/process/active_shell.h"
#include "support/fixtures_dir.h"
#include "support/scoped_environment_variable.h"

#include "support/thrown_error.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace {

// The macro must expand to a string literal, because the compiler joins it with the file name
// inside QStringLiteral.
const QString fixture = QStringLiteral(CORVANE_FIXTURES_DIR "/test_configuration.json");

// Parses the file anew on each call, so a caller may change its copy without touching another
// test's document. EXPECT_TRUE is needed because ASSERT_TRUE contains a plain return and compiles
// only in a void function; if the file cannot be opened, the result is an empty object and the
// test goes on.
QJsonObject fixtureDocument() {
  QFile file(fixture);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QJsonDocument::fromJson(file.readAll()).object();
}

// A failed ASSERT_TRUE leaves only this helper, so the calling test goes on without the file. The
// local QFile closes when the helper returns, which flushes the contents before a caller has them
// read back.
void writeFile(const QString& fileName, const QByteArray& contents) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(contents);
}

// The text as a POSIX extended regular expression that matches exactly it (death tests match
// standard error with those).
std::string literalPattern(const QString& text) {
  std::string pattern;
  // The text is walked as UTF-8 bytes. That is harmless, since no byte of a multi-byte character
  // equals an ASCII special character. For example "missing.json" becomes "missing\.json", whose
  // dot no longer matches an arbitrary character.
  for (const char c : text.toStdString()) {
    if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos) {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern;
}

TEST(TestableConfigurationTest, LoadsTheSampleAndRoundTrips) {
  const TestableConfiguration configuration = TestableConfiguration::load(fixture);
  EXPECT_EQ(configuration.architecture, QStringLiteral("x86_64"));
  EXPECT_EQ(configuration.home, QStringLiteral("/Users/tester"));
  EXPECT_EQ(configuration.filesystem.size(), 5u);
  EXPECT_EQ(configuration.filesystem.at(QStringLiteral("/usr/local/opt/php")),
            FakeFile::symlink(QStringLiteral("/usr/local/Cellar/php/8.3.4")));
  EXPECT_EQ(configuration.shellOutput.value(QStringLiteral("valet --version")).items.size(), 2);
  EXPECT_EQ(
      configuration.commandOutput.value(QStringLiteral("/usr/local/bin/php-config --version")),
      QStringLiteral("8.3.4\n"));

  // The two comparisons cover different losses: the first shows that decoding restores what
  // encoding wrote, the second that encoding gives back the fixture's own members and values. The
  // fixture must therefore spell out whatever the encoder writes, "home" included. Key order and
  // white space do not matter, as QJsonObject compares by content.
  const QJsonObject encoded = configuration.toJson();
  EXPECT_EQ(TestableConfiguration::fromJson(encoded), configuration);
  EXPECT_EQ(encoded, fixtureDocument());
}

TEST(TestableConfigurationTest, OnlyALeadingTildeComponentOfAFilePathIsTheHomeFolder) {
  // With the fixture's home, "~/.config/valet/config.json" becomes
  // "/Users/tester/.config/valet/config.json", and the zero count shows that the key is replaced,
  // not doubled. In "~other/notes.txt" the first component is "~other", not "~", so that key stays
  // as written.
  const FakeFiles files = TestableConfiguration::load(fixture).expandedFiles();
  EXPECT_EQ(files.count(QStringLiteral("/Users/tester/.config/valet/config.json")), 1u);
  EXPECT_EQ(files.count(QStringLiteral("~/.config/valet/config.json")), 0u);
  EXPECT_EQ(files.count(QStringLiteral("~other/notes.txt")), 1u);
  EXPECT_EQ(files.count(QStringLiteral("/usr/local/bin/php")), 1u);
}

TEST(TestableConfigurationTest, TheHomeFolderDefaultsWhenLeftOut) {
  QJsonObject document = fixtureDocument();
  document.remove(QStringLiteral("home"));
  // The default differs from the fixture's "/Users/tester", so a value left over from the sample
  // could not satisfy these checks. The second one shows that the tilde expansion uses the default
  // as well.
  EXPECT_EQ(TestableConfiguration::fromJson(document).home, QStringLiteral("/Users/user"));
  EXPECT_EQ(TestableConfiguration::fromJson(document).expandedFiles().count(
                QStringLiteral("/Users/user/.config/valet/config.json")),
            1u);
}

TEST(TestableConfigurationTest, AWrongDocumentNamesTheMemberThatIsWrong) {
  const struct {
    const char* name;
    // Applied to a fresh, valid document, so the reported error can come only from this one
    // change.
    std::function<void(QJsonObject&)> spoil;
    const char* path;
    const char* message;
  } cases[] = {
      {"no architecture", [](QJsonObject& d) { d.remove(QStringLiteral("architecture")); },
       "architecture", "The required member is missing."},
      {"no filesystem", [](QJsonObject& d) { d.remove(QStringLiteral("filesystem")); },
       "filesystem", "The required member is missing."},
      {"no shellOutput", [](QJsonObject& d) { d.remove(QStringLiteral("shellOutput")); },
       "shellOutput", "The required member is missing."},
      {"no commandOutput", [](QJsonObject& d) { d.remove(QStringLiteral("commandOutput")); },
       "commandOutput", "The required member is missing."},
      {"home not a string", [](QJsonObject& d) { d.insert(QStringLiteral("home"), 3); }, "home",
       "Expected a string."},
      {"filesystem not an object",
       [](QJsonObject& d) { d.insert(QStringLiteral("filesystem"), QJsonArray()); }, "filesystem",
       "Expected an object."},
      {"file type with two cases",
       [](QJsonObject& d) {
         // QJsonObject::value returns a copy, so the changed object has to be inserted again under
         // the same name; otherwise the document would stay valid and nothing would be thrown.
         QJsonObject files = d.value(QStringLiteral("filesystem")).toObject();
         files.insert(QStringLiteral("/etc/php.ini"),
                      QJsonObject{{QStringLiteral("type"),
                                   QJsonObject{{QStringLiteral("text"), QJsonObject()},
                                               {QStringLiteral("binary"), QJsonObject()}}},
                                  {QStringLiteral("readOnly"), false}});
         d.insert(QStringLiteral("filesystem"), files);
       },
       "filesystem./etc/php.ini.type", "Invalid number of keys found, expected one."},
      {"shell item without a stream",
       [](QJsonObject& d) {
         QJsonObject shell = d.value(QStringLiteral("shellOutput")).toObject();
         shell.insert(
             QStringLiteral("id -un"),
             QJsonObject{{QStringLiteral("items"),
                          QJsonArray{QJsonObject{{QStringLiteral("delay"), 0},
                                                 {QStringLiteral("output"), QString()}}}}});
         d.insert(QStringLiteral("shellOutput"), shell);
       },
       "shellOutput.id -un.items.0.stream", "The required member is missing."},
      {"command output not a string",
       [](QJsonObject& d) {
         // Replaces the whole member with a single bad entry. The expected path keeps the key's
         // trailing space: keys go into the path unaltered, joined by dots.
         d.insert(QStringLiteral("commandOutput"), QJsonObject{{QStringLiteral("/bin/x "), 1}});
       },
       "commandOutput./bin/x ", "Expected a string."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject document = fixtureDocument();
    c.spoil(document);
    const JsonDecodeError error = decodeError([&] { TestableConfiguration::fromJson(document); });
    EXPECT_EQ(error.path, QString::fromUtf8(c.path));
    EXPECT_EQ(error.message, QString::fromUtf8(c.message));
  }
}

TEST(TestableConfigurationTest, AFileThatIsNoDocumentFailsWithoutAMember) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString broken = folder.filePath(QStringLiteral("broken.json"));
  writeFile(broken, "{\"architecture\": ");
  const QString list = folder.filePath(QStringLiteral("list.json"));
  writeFile(list, "[]");

  // Each failure concerns the file or its top level, so the error's path is empty. Only the start
  // of the message is compared, which leaves room for details after it. "[]" is valid JSON, yet it
  // fails because the top level has to be an object.
  const struct {
    QString fileName;
    const char* start;
  } cases[] = {
      {folder.filePath(QStringLiteral("missing.json")), "The file cannot be read"},
      {broken, "The file is not valid JSON"},
      {list, "Expected an object."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName.toStdString());
    const JsonDecodeError error = decodeError([&] { TestableConfiguration::load(c.fileName); });
    EXPECT_TRUE(error.path.isEmpty());
    EXPECT_TRUE(error.message.startsWith(QString::fromUtf8(c.start))) << error.what();
  }
}

TEST(TestableConfigurationTest, WithoutTheVariableNothingIsInstalled) {
  // An empty optional leaves the variable unset, while the second value sets it to an empty text;
  // both must count as no configuration. Calling the installer in the test process itself is
  // possible only because it is expected to install nothing.
  for (const std::optional<QByteArray>& value : {
           std::optional<QByteArray>(),
           std::optional(QByteArray()),
       }) {
    const ScopedEnvironmentVariable variable(TestableConfiguration::environmentVariable, value);
    EXPECT_FALSE(TestableConfiguration::installFromEnvironment());
  }
}

// Sets how death tests start their child for the guard's lifetime.
class DeathTestStyle {
public:
  // The member initializer reads the flag before the body overwrites it; the other way round, the
  // old style would be lost.
  explicit DeathTestStyle(const char* style) : previous(GTEST_FLAG_GET(death_test_style)) {
    GTEST_FLAG_SET(death_test_style, style);
  }
  ~DeathTestStyle() { GTEST_FLAG_SET(death_test_style, previous); }
  // A copy would put the old style back at its own destruction, possibly while the original guard
  // is still in use.
  DeathTestStyle(const DeathTestStyle&) = delete;
  DeathTestStyle& operator=(const DeathTestStyle&) = delete;

private:
  std::string previous;
};

// Runs in a process of its own (the installation lasts for the rest of the process): loads a copy
// of the sample with `architecture` and exits 0 when every double answers from it, 2 otherwise.
[[noreturn]] void installAndCheck(const QString& architecture, const QString& expectedPrefix) {
  QTemporaryDir folder;
  QJsonObject document = fixtureDocument();
  document.insert(QStringLiteral("architecture"), architecture);
  const QString fileName = folder.filePath(QStringLiteral("configuration.json"));
  writeFile(fileName, QJsonDocument(document).toJson());
  // Has to be set before installFromEnvironment, which reads the file name from it. It needs no
  // guard, as this process ends with the function.
  qputenv(TestableConfiguration::environmentVariable, fileName.toUtf8());

  // Mismatches are gathered instead of stopping at the first, so one run prints them all. They are
  // written to standard error and turned into an exit code because a failed EXPECT in the child
  // would not be counted by the parent process.
  QStringList wrong;
  const auto expect = [&](const char* what, const QString& actual, const QString& expected) {
    if (actual != expected) {
      wrong << QStringLiteral("%1: \"%2\" instead of \"%3\"")
                   .arg(QLatin1String(what), actual, expected);
    }
  };
  if (!TestableConfiguration::installFromEnvironment()) {
    wrong << QStringLiteral("nothing was installed");
  }
  // std::exit skips the destructor.
  folder.remove();
  expect("architecture", machineArchitecture(), architecture);
  expect("prefix", Paths::prefix(), expectedPrefix);
  expect("prefix for the architecture",
         Paths::text(Paths::homebrewDirForArchitecture(machineArchitecture())), expectedPrefix);
  expect("home", Paths::homePath(), QStringLiteral("/Users/tester"));
  expect("shell", ActiveShell::shared()->capture(QStringLiteral("id -un")).out,
         QStringLiteral("tester\n"));
  // The program and its argument are looked up as the single key "/usr/local/bin/php-config
  // --version". That key comes from the fixture and stays the same for the arm64 runs, where only
  // the architecture is replaced.
  expect("command",
         ActiveCommand::shared()->execute(QStringLiteral("/usr/local/bin/php-config"),
                                          {QStringLiteral("--version")}, true),
         QStringLiteral("8.3.4\n"));
  expect("file",
         ActiveFileSystem::shared()->readString(QStringLiteral("~/.config/valet/config.json")),
         QStringLiteral("{\"tld\": \"test\"}"));
  if (!wrong.isEmpty()) {
    std::fputs(qPrintable(wrong.join(QLatin1Char('\n'))), stderr);
    // Differs from the 1 with which an unusable configuration ends the process, so the two
    // failures can be told apart.
    std::exit(2);
  }
  std::exit(0);
}

TEST(TestableConfigurationDeathTest,
     TheVariableInstallsTheDoublesAndTheArchitectureChoosesThePrefix) {
  // A fresh process each time, so the Homebrew prefix is chosen after the installation, as in
  // the program.
  const DeathTestStyle style("threadsafe");
  const struct {
    const char* architecture;
    const char* prefix;
  } cases[] = {{"x86_64", "/usr/local"}, {"arm64", "/opt/homebrew"}, {"aarch64", "/opt/homebrew"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.architecture);
    // The empty pattern matches whatever is on standard error; the exit code alone decides.
    EXPECT_EXIT(installAndCheck(QString::fromUtf8(c.architecture), QString::fromUtf8(c.prefix)),
                testing::ExitedWithCode(0), "");
  }
}

TEST(TestableConfigurationDeathTest, AMalformedDocumentStopsTheProcessNamingFileAndMember) {
  // The "fast" style forks, so the child keeps this folder's name. A "threadsafe" child would run
  // the test again from its top and make a folder with another random name, and its message would
  // not match the pattern built here.
  const DeathTestStyle style("fast");
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QJsonObject document = fixtureDocument();
  QJsonObject shell = document.value(QStringLiteral("shellOutput")).toObject();
  shell.insert(QStringLiteral("id -un"),
               QJsonObject{{QStringLiteral("items"),
                            QJsonArray{QJsonObject{{QStringLiteral("delay"), 0},
                                                   {QStringLiteral("output"), QString()},
                                                   {QStringLiteral("stream"), QJsonObject()}}}}});
  document.insert(QStringLiteral("shellOutput"), shell);
  const QString malformed = folder.filePath(QStringLiteral("malformed.json"));
  writeFile(malformed, QJsonDocument(document).toJson());
  const QString missing = folder.filePath(QStringLiteral("missing.json"));

  const struct {
    QString fileName;
    // The part after "cannot be used". An error with a path is introduced by " at member", one
    // without a path by a colon alone.
    QString detail;
  } cases[] = {
      {malformed, QStringLiteral(" at member \"shellOutput.id -un.items.0.stream\": Invalid number "
                                 "of keys found, expected one.")},
      {missing, QStringLiteral(": The file cannot be read")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName.toStdString());
    // Must stay alive across EXPECT_EXIT, since the child inherits the environment as it is at the
    // fork.
    const ScopedEnvironmentVariable variable(TestableConfiguration::environmentVariable,
                                             c.fileName.toUtf8());
    const QString expected = QStringLiteral("The test configuration \"") + c.fileName +
                             QStringLiteral("\" cannot be used") + c.detail;
    // The pattern is searched for within standard error, not matched against the whole of it, so
    // text may follow, such as the reason after "The file cannot be read".
    EXPECT_EXIT(TestableConfiguration::installFromEnvironment(), testing::ExitedWithCode(1),
                literalPattern(expected));
  }
}

}  // namespace
