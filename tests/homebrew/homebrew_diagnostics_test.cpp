/*
 * Feeds prepared brew answers through a fake shell to check how HomebrewDiagnostics reads the list
 * of taps and the services information under sudo, and makes links on the disk to check how it
 * recognises the full nginx formula. Most checks are tables of cases run in a loop. The list of
 * taps and the custom cask value belong to the class, not to an object, so they carry over from
 * one case or test to the next.
 */
#include "homebrew/homebrew_diagnostics.h"
#include "base/log.h"
#include "php/php_test_environment.h"
#include "support/captured_log.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

BatchFakeShellOutput answer(const QString& out) {
  return {{FakeShellOutput{0, out}}};
}

// --- taps ---------------------------------------------------------------------------------------

TEST(HomebrewDiagnosticsTapsTest, KeepsEachTapLineAsPrintedAndReplacesTheListOnReload) {
  PhpTestEnvironment env;
  const QString tap = QStringLiteral("/usr/local/bin/brew tap");
  const struct {
    const char* name;
    // An empty text and no value are different cases: the first is an answer without lines, the
    // second a command for which the shell has nothing prepared.
    std::optional<QString> out;  // none: the shell has no answer (its error text is on stderr)
    QStringList taps;
  } cases[] = {
      {"a trailing empty line and blank lines in between",
       QStringLiteral("homebrew/services\n\nardenholt/cask\n\n"),
       {"homebrew/services", "ardenholt/cask"}},
      {"lines are not trimmed", QStringLiteral(" shivammathur/php \n"), {" shivammathur/php "}},
      {"a name that only begins like the maker's tap",
       QStringLiteral("ardenholt/cask-versions\n"),
       {"ardenholt/cask-versions"}},
      {"no output at all replaces an earlier list", QString(), {}},
      {"an unexpected answer is kept as lines, never as a tap of the maker",
       QStringLiteral("Error: something went wrong\n"),
       {"Error: something went wrong"}},
      {"no answer", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the answer of the case before; otherwise the case without an answer would be given
    // the old one.
    env.shell->setExpectations({});
    if (c.out) {
      env.shell->setExpectation(tap, answer(*c.out));
    }
    // The list from the previous case is still stored at this point, so the comparison also shows
    // that loading replaces it and does not add to it.
    HomebrewDiagnostics::loadInstalledTaps();
    EXPECT_EQ(HomebrewDiagnostics::installedTaps(), c.taps);
  }
}

// The only test that reads the value: it is fixed for the life of the process.
TEST(HomebrewDiagnosticsTapsTest, CustomCaskIsDecidedAtTheFirstReadAndKept) {
  PhpTestEnvironment env;
  const QString tap = QStringLiteral("/usr/local/bin/brew tap");
  env.shell->setExpectation(tap, answer(QStringLiteral("homebrew/core\nardenholt/cask\n\n")));
  HomebrewDiagnostics::loadInstalledTaps();
  EXPECT_TRUE(HomebrewDiagnostics::customCaskInstalled());

  // The second answer lacks the tap. The list follows it, while the value stays true, because it
  // was settled by the read above.
  env.shell->setExpectation(tap, answer(QStringLiteral("homebrew/core\n")));
  HomebrewDiagnostics::loadInstalledTaps();
  EXPECT_EQ(HomebrewDiagnostics::installedTaps(), QStringList{"homebrew/core"});
  EXPECT_TRUE(HomebrewDiagnostics::customCaskInstalled());
}

// --- services information under sudo ------------------------------------------------------------

QString servicesFixture(const char* name) {
  return QString::fromUtf8(readFixture(QStringLiteral("services/") + QLatin1String(name)));
}

TEST(HomebrewDiagnosticsServicesTest, OnlyAListOfServiceEntriesCountsAsRead) {
  PhpTestEnvironment env;
  // The prepared answer is found by this text, so the check also fixes the sudo prefix, the quotes
  // around the name and the --json option.
  const QString info = QStringLiteral("sudo /usr/local/bin/brew services info 'dnsmasq' --json");
  // An empty list counts as read although dnsmasq is not in it: the question is whether the answer
  // has the right form, not whether the service is listed. One warning line ahead of the JSON is
  // enough to spoil it.
  const struct {
    const char* name;
    std::optional<QString> out;
    bool cannotLoad;
  } cases[] = {
      {"an empty list", QStringLiteral("[]\n"), false},
      {"Homebrew's entries", servicesFixture("sudo_info.json"), false},
      {"a warning line before the JSON",
       QStringLiteral("Warning: Taking root:admin ownership of some files\n[]"), true},
      {"not JSON", servicesFixture("not_json.txt"), true},
      {"one element that is not an entry", servicesFixture("second_lacks_loaded.json"), true},
      {"an object instead of a list", QStringLiteral(R"({"name": "dnsmasq"})"), true},
      {"no output (sudo refused)", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.shell->setExpectations({});
    if (c.out) {
      env.shell->setExpectation(info, answer(*c.out));
    }
    // Begins as the opposite of the expected value, so the comparison cannot pass unless the call
    // below really sets it.
    bool cannotLoad = !c.cannotLoad;
    const std::string written =
        loggedBy([&] { cannotLoad = HomebrewDiagnostics::cannotLoadService("dnsmasq"); });
    EXPECT_EQ(cannotLoad, c.cannotLoad);
    // An unreadable answer has to leave a warning that names the service, and a readable one must
    // log nothing.
    if (c.cannotLoad) {
      EXPECT_THAT(written, HasSubstr("[W] Homebrew's services information of dnsmasq could not "
                                     "be read with sudo: "));
    } else {
      EXPECT_EQ(written, "");
    }
  }
}

// --- nginx flavour ------------------------------------------------------------------------------

TEST(HomebrewDiagnosticsNginxTest, ReadsTheLinkAsStored) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The folder name has to match as a whole: "nginx-full" counts, while "nginx-fullish" and
  // "nginx" do not. The version and the part before Cellar make no difference.
  const struct {
    const char* name;
    const char* linkTo;  // null: a plain file; empty: nothing there
    bool full;
  } cases[] = {
      {"relative, as Homebrew links it", "../Cellar/nginx-full/1.25.3/bin/nginx", true},
      {"absolute", "/opt/homebrew/Cellar/nginx-full/1.25.3/bin/nginx", true},
      {"the plain formula", "../Cellar/nginx/1.25.3/bin/nginx", false},
      {"a folder that only begins like it", "../Cellar/nginx-fullish/1/bin/nginx", false},
      {"a plain file", nullptr, false},
      {"nothing there", "", false},
  };
  // Gives each case its own path, nginx0 to nginx5, since the entries of earlier cases stay in the
  // folder.
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder.filePath(QStringLiteral("nginx%1").arg(index++));
    // The null case has to be tested first, because the next condition reads the first character.
    // Opening the file for writing is enough to create it.
    if (c.linkTo == nullptr) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    } else if (*c.linkTo != '\0') {
      // The link need not lead anywhere: only what it names counts.
      ASSERT_TRUE(QFile::link(QString::fromUtf8(c.linkTo), path));
    }
    // A path that is a plain file or does not exist has no link target, and the answer is then
    // false, not an error.
    EXPECT_EQ(HomebrewDiagnostics::linkPointsIntoNginxFull(path), c.full);
  }
}
}  // namespace
