/*
 * Covers how Valet decodes and loads its JSON configuration, judges its version, warns about an
 * unusual domain, looks for platform issues in command output and lets one caller at a time claim
 * it as busy. File system, alerts and shell are replaced through override guards, which have to
 * live as long as the calls they serve. Loading swaps in a complete new configuration or, on
 * failure, keeps the old one, and readers hold on to the snapshot they took. Alerts travel through
 * the main thread's queue, so tests drain that queue before they count.
 */
#include "valet/valet.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/doubles/testable_file_system.h"
#include "base/doubles/testable_shell.h"
#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/process/active_shell.h"
#include "base/settings/preferences.h"
#include "base/text/localization.h"
#include "support/homed_real_file_system.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"
#include "support/thrown_error.h"

#include "support/captured_log.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <thread>
#include <vector>

namespace {

// Returns text, not bytes. Callers that need the raw JSON turn it back with toUtf8, which loses
// nothing as long as the fixture is valid UTF-8.
QString fixture(const char* name) {
  return QString::fromUtf8(readFixture(QStringLiteral("valet/") + QLatin1String(name)));
}

// Runs the main thread's queue up to everything posted so far, so that an alert that was going
// to be shown has been shown.
void drainMainThread() {
  // The flag is set by a job posted last, so once it is true the jobs queued before it have had
  // their turn. The assertion leaves only this helper; after a timeout the calling test goes on
  // with a recorded failure.
  bool reached = false;
  Jobs::onMainThread([&reached] { reached = true; });
  ASSERT_TRUE(pumpEventsUntil([&reached] { return reached; }));
}

// Only tld and paths are needed. Loopback and default site may be left out and then come back as
// empty optionals.
TEST(ValetConfigurationTest, DecodesTheFileAndIgnoresOtherMembers) {
  const auto config = Valet::Configuration::decode(fixture("config.json").toUtf8());
  EXPECT_EQ(config.tld, QStringLiteral("test"));
  EXPECT_EQ(config.paths, QStringList({QStringLiteral("/Users/user/.config/valet/Sites"),
                                       QStringLiteral("/Users/user/Code")}));
  EXPECT_EQ(config.loopback, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(config.defaultSite, QStringLiteral("/Users/user/Code/welcome"));

  const auto minimal = Valet::Configuration::decode(fixture("config_minimal.json").toUtf8());
  EXPECT_EQ(minimal.tld, QStringLiteral("localhost"));
  EXPECT_TRUE(minimal.paths.isEmpty());
  EXPECT_EQ(minimal.loopback, std::nullopt);
  EXPECT_EQ(minimal.defaultSite, std::nullopt);

  // An explicit null counts as absent for an optional member. For the required tld the same null
  // is an error, as the next test shows.
  const auto nulls =
      Valet::Configuration::decode(R"({"tld": "test", "paths": [], "loopback": null})");
  EXPECT_EQ(nulls.loopback, std::nullopt);
}

// The error has to name the place that is wrong, because that path ends up in the log line for the
// user's own file.
TEST(ValetConfigurationTest, RefusesMissingMembersAndWrongTypes) {
  struct Case {
    QByteArray json;
    const char* path;  // the member the error names, empty for the document as a whole
  };
  // List entries are counted from zero: in ["/a", 2] the text is paths.0 and the number is
  // paths.1. A document that is no object, is cut off or is empty has no member to blame, so its
  // path is empty.
  const Case cases[] = {
      {fixture("config_without_paths.json").toUtf8(), "paths"},
      {R"({"paths": []})", "tld"},
      {R"({"tld": null, "paths": []})", "tld"},
      {R"({"tld": 7, "paths": []})", "tld"},
      {R"({"tld": "test", "paths": "/Users/user/Sites"})", "paths"},
      {R"({"tld": "test", "paths": {}})", "paths"},
      {R"({"tld": "test", "paths": ["/a", 2]})", "paths.1"},
      {R"({"tld": "test", "paths": [], "loopback": 127})", "loopback"},
      {R"({"tld": "test", "paths": [], "default": ["/a"]})", "default"},
      {R"(["tld", "test"])", ""},
      {R"({"tld": "test", "paths": [)", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json.toStdString());
    EXPECT_EQ(decodeError([&c] { Valet::Configuration::decode(c.json); }).path,
              QLatin1String(c.path));
  }
}

// The members are built in this order and destroyed in reverse, so the fake files are in place
// before Valet exists and stay until it is gone.
class ValetLoadTest : public testing::Test {
protected:
  void writeConfiguration(const QString& text) {
    // Writing alone changes nothing for Valet. The new text takes effect only with the next
    // loadConfiguration.
    files->setFile(files->homeDirectory() + QStringLiteral("/.config/valet/config.json"),
                   FakeFile::text(text));
  }

  std::shared_ptr<TestableFileSystem> files = std::make_shared<TestableFileSystem>();
  ActiveFileSystem::Override guard{files};
  Valet valet;
};

// Runs through the states in order: no file, a broken file before any good one, a good file,
// broken files after it, and another good file. The configuration is null until the first success
// and never goes back to null.
TEST_F(ValetLoadTest, AFailedLoadKeepsWhatWasLoadedBefore) {
  {
    CapturedLog log;
    // No file has been written yet, so this load fails on reading and not on decoding.
    valet.loadConfiguration();
    EXPECT_NE(log.text().find("[E] ~/.config/valet/config.json: "), std::string::npos);
  }
  EXPECT_EQ(valet.config(), nullptr);

  writeConfiguration(fixture("config_without_paths.json"));
  {
    CapturedLog log;
    valet.loadConfiguration();
    EXPECT_NE(log.text().find("[E] ~/.config/valet/config.json: paths: "), std::string::npos);
  }
  EXPECT_EQ(valet.config(), nullptr);

  writeConfiguration(fixture("config.json"));
  valet.loadConfiguration();
  // Holding the returned pointer keeps this snapshot alive, which the comparisons below and the
  // last check rely on.
  const auto loaded = valet.config();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->tld, QStringLiteral("test"));

  // Three different failures: a required member is missing, the text is no JSON, and the JSON is
  // an array instead of an object.
  for (const char* bad : {"{\"tld\": \"dev\"}", "not json", "[]"}) {
    SCOPED_TRACE(bad);
    writeConfiguration(QString::fromUtf8(bad));
    CapturedLog log;
    valet.loadConfiguration();
    EXPECT_NE(log.text().find("[E] "), std::string::npos);
    // Pointers are compared, so the very same object must still be there and not an equal copy
    // made by a new load.
    EXPECT_EQ(valet.config(), loaded);
  }

  writeConfiguration(fixture("config_minimal.json"));
  valet.loadConfiguration();
  EXPECT_EQ(valet.config()->tld, QStringLiteral("localhost"));
  // A reader that took the earlier snapshot still holds it whole.
  EXPECT_EQ(loaded->tld, QStringLiteral("test"));
}

// Uses the real disk below a temporary home, since a fake file system has no pipes or devices to
// meet.
TEST(ValetLoadFromDiskTest, AConfigurationThatIsNoRegularFileIsAnErrorAndNeverBlocks) {
  QTemporaryDir home;
  ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".config/valet"))));
  const QString path = home.filePath(QStringLiteral(".config/valet/config.json"));
  const ActiveFileSystem::Override guard(std::make_shared<HomedRealFileSystem>(home.path()));
  Valet valet;
  // With no writer on the FIFO a plain open for reading would wait for ever, and so would this
  // test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  {
    CapturedLog log;
    valet.loadConfiguration();
    EXPECT_NE(log.text().find("not a regular file"), std::string::npos);
  }
  // The name has to be free first, because creating a link fails when something already exists
  // under it.
  ASSERT_TRUE(QFile::remove(path));
  // The second trap opens without waiting but never reaches an end, so reading until the end of
  // the file would not return.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
  {
    CapturedLog log;
    valet.loadConfiguration();
    EXPECT_NE(log.text().find("[E] ~/.config/valet/config.json: "), std::string::npos);
  }
  EXPECT_EQ(valet.config(), nullptr);
}

// One thread replaces the configuration while four others read it without any lock of their own.
// Each read must give the values of one file, never a mixture of both.
TEST_F(ValetLoadTest, ReadersOnOtherThreadsAlwaysSeeAWholeConfiguration) {
  const QString first = fixture("config.json");
  const QString second = fixture("config_minimal.json");
  writeConfiguration(first);
  // The first load has to come before the readers start, because they dereference the
  // configuration without checking for null.
  valet.loadConfiguration();

  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const auto config = valet.config();
        // Only two combinations are possible: "test" with two paths or "localhost" with none. A
        // tld from one file beside the paths of the other would count as torn.
        const bool whole = (config->tld == QLatin1String("test") && config->paths.size() == 2) ||
                           (config->tld == QLatin1String("localhost") && config->paths.isEmpty());
        torn.fetch_add(whole ? 0 : 1);
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    // Round 0 writes the second file while the first is loaded, so from the start each of the 200
    // rounds really changes the values.
    writeConfiguration(i % 2 == 0 ? second : first);
    valet.loadConfiguration();
  }
  // The readers have to be stopped and joined before the function ends. They refer to its local
  // variables, and destroying a thread that is still joinable terminates the program.
  stop.store(true);
  for (auto& reader : readers) {
    reader.join();
  }
  EXPECT_EQ(torn.load(), 0);
}

// The presenter records alerts instead of showing them and exists before its guard, which hands it
// over for the length of the test.
class ValetAlertTest : public testing::Test {
protected:
  std::shared_ptr<RecordingAlertPresenter> presenter = std::make_shared<RecordingAlertPresenter>();
  ActiveAlertPresenter::Override guard{presenter};
  Valet valet;
};

struct VersionCase {
  const char* version;
  bool recentEnough;
  bool isolation;
  const char* featureLine;
};

// Being recent enough and being supported are judged separately. 5.0.0 passes the minimum yet gets
// an error line and no features, and 2.17 passes without isolation, which starts with version 3.
TEST_F(ValetAlertTest, VersionsAgainstTheMinimumAndTheirFeatures) {
  // The boundary is 2.16.2 itself, which passes, while 2.16.1 does not. A version without a patch
  // number ranks below it, so 2.16 is too old, but 2.17 passes on its minor number.
  const VersionCase cases[] = {
      {"2.16.2", true, false, "You are running Valet v2. Support for site isolation is disabled."},
      {"2.16.1", false, false, "You are running Valet v2. Support for site isolation is disabled."},
      {"2.16", false, false, "You are running Valet v2. Support for site isolation is disabled."},
      {"2.17", true, false, "You are running Valet v2. Support for site isolation is disabled."},
      {"3.0", true, true, "You are running Valet v3. Support for site isolation is available."},
      {"4.1.11", true, true, "You are running Valet v4. Support for site isolation is available."},
      {"5.0.0", true, false, "[E] This version of Valet is not supported."},
      {"1.9.9", false, false, "[E] This version of Valet is not supported."},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.version);
    // A new object for each case keeps the features of one version from showing up in the next.
    Valet tested;
    tested.setVersion(VersionNumber::make(QString::fromLatin1(c.version)));
    // The presenter is shared by all cases and its list keeps growing, so each case compares with
    // the count it started from.
    const size_t alertsBefore = presenter->alerts().size();
    CapturedLog log;
    tested.validateVersion();
    // The alert arrives through the main thread's queue. Draining also matters where none is
    // expected, since counting too early would miss one that is still on its way.
    drainMainThread();
    const std::string written = log.text();

    // The added newline makes the match reach the end of the line, so a longer message with the
    // same beginning does not pass.
    EXPECT_NE(written.find(std::string(c.featureLine) + "\n"), std::string::npos) << written;
    EXPECT_EQ(tested.hasFeature(Valet::FeatureFlag::isolatedSites), c.isolation);
    EXPECT_EQ(tested.features().size(), c.isolation ? 1 : 0);
    const std::string text = c.version;
    if (c.recentEnough) {
      EXPECT_NE(
          written.find("Valet version " + text + " is recent enough, OK (recommended: 2.16.2)\n"),
          std::string::npos)
          << written;
      EXPECT_EQ(presenter->alerts().size(), alertsBefore);
    } else {
      EXPECT_NE(written.find("[W] Valet version " + text + " is too old! (recommended: 2.16.2)\n"),
                std::string::npos)
          << written;
      // This has to be an assertion, because back() on an empty list is undefined.
      ASSERT_EQ(presenter->alerts().size(), alertsBefore + 1);
      const BetterAlertContent& alert = presenter->alerts().back();
      EXPECT_EQ(alert.title, localized("alert.min_valet_version.title"));
      EXPECT_EQ(alert.subtitle, localized("alert.min_valet_version.info",
                                          {QString::fromLatin1(c.version), "2.16.2"}));
      EXPECT_TRUE(alert.description.isEmpty());
      EXPECT_EQ(alert.primary.text, localized("generic.ok"));
      EXPECT_FALSE(alert.shows(AlertButtonRole::secondary));
      EXPECT_FALSE(alert.shows(AlertButtonRole::tertiary));
    }
  }
}

// No version was set, so there is nothing to compare. A warning in the log is all that comes of
// it: no features and no alert about an old version.
TEST_F(ValetAlertTest, WithoutAVersionNothingIsEvaluated) {
  CapturedLog log;
  valet.validateVersion();
  drainMainThread();
  EXPECT_NE(log.text().find("[W] "), std::string::npos);
  EXPECT_TRUE(valet.features().isEmpty());
  EXPECT_TRUE(presenter->alerts().empty());
}

// The preference lives in a shared object that outlasts a single test, and some tests here turn it
// off. It is switched on before and after each test so that no other test inherits the change.
class ValetTldTest : public ValetAlertTest {
protected:
  void SetUp() override { setWarning(true); }
  void TearDown() override { setWarning(true); }

  static void setWarning(bool on) {
    Preferences::shared().update(PreferenceName::warnAboutNonStandardTLD, on);
  }
  static bool warningIsOn() {
    return Preferences::shared().isEnabled(PreferenceName::warnAboutNonStandardTLD);
  }

  // The paths are empty because only the domain matters here, but the member must be present or
  // decoding would fail.
  void useTld(const char* tld) {
    writeConfiguration(QStringLiteral(R"({"tld": "%1", "paths": []})").arg(QLatin1String(tld)));
  }
  void writeConfiguration(const QString& text) {
    files->setFile(files->homeDirectory() + QStringLiteral("/.config/valet/config.json"),
                   FakeFile::text(text));
    // Unlike the helper of the load tests this one also loads at once, and checks that it worked.
    // Otherwise a broken file would leave the old domain in place and the test would judge the
    // wrong one.
    valet.loadConfiguration();
    ASSERT_NE(valet.config(), nullptr);
  }
  // Returns the total number of alerts recorded so far, not the new ones, so callers compare with
  // a count taken earlier.
  size_t alertsAfterNotifying() {
    valet.notifyAboutUnsupportedTLD();
    drainMainThread();
    return presenter->alerts().size();
  }

  std::shared_ptr<TestableFileSystem> files = std::make_shared<TestableFileSystem>();
  ActiveFileSystem::Override filesGuard{files};
};

TEST_F(ValetTldTest, OnlyADomainOtherThanTestIsReported) {
  struct Case {
    const char* tld;
    bool warning;
    bool shown;
  };
  // The comparison is exact: "Test" with a capital and "test " with a trailing space are both
  // reported. "localhost" appears twice to show that the preference alone silences it.
  const Case cases[] = {
      {"test", true, false}, {"localhost", true, true},   {"Test", true, true},
      {"test ", true, true}, {"localhost", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tld) + (c.warning ? " warning on" : " warning off"));
    useTld(c.tld);
    setWarning(c.warning);
    const size_t before = presenter->alerts().size();
    EXPECT_EQ(alertsAfterNotifying(), before + (c.shown ? 1 : 0));
  }
}

// With no configuration there is no domain to judge, so the call must cope with the null pointer
// and stay silent.
TEST_F(ValetTldTest, NothingIsShownBeforeAConfigurationIsLoaded) {
  EXPECT_EQ(alertsAfterNotifying(), 0U);
}

TEST_F(ValetTldTest, DoNotTellAgainTurnsTheWarningOff) {
  useTld("localhost");
  // The answer has to be set before the alert is shown, as the recorded alert is answered without
  // a user.
  presenter->answerWith({AlertButtonRole::tertiary});
  ASSERT_EQ(alertsAfterNotifying(), 1U);

  const BetterAlertContent& alert = presenter->alerts().front();
  EXPECT_EQ(alert.title, localized("alert.warnings.tld_issue.title"));
  EXPECT_EQ(alert.subtitle, localized("alert.warnings.tld_issue.subtitle"));
  EXPECT_EQ(alert.description, localized("alert.warnings.tld_issue.description"));
  EXPECT_EQ(alert.primary.text, localized("generic.ok"));
  EXPECT_EQ(alert.tertiary.text, localized("alert.do_not_tell_again"));
  EXPECT_FALSE(alert.shows(AlertButtonRole::secondary));
  // Choosing the third button writes the preference. The count below stays at 1 although the
  // domain is still localhost, so the second call showed nothing.
  EXPECT_FALSE(warningIsOn());

  // The next start-up stays quiet.
  EXPECT_EQ(alertsAfterNotifying(), 1U);
}

// Calls the alert directly, without a configuration or the queue, and gets the response back as
// the return value. The first button leaves the warning on and the third turns it off.
TEST_F(ValetTldTest, TheButtonsEndTheAlertWithTheirResponses) {
  presenter->answerWith({AlertButtonRole::primary});
  EXPECT_EQ(Valet::showUnsupportedTldAlert(), ModalResponse::firstButton);
  EXPECT_TRUE(warningIsOn());

  presenter->answerWith({AlertButtonRole::tertiary});
  EXPECT_EQ(Valet::showUnsupportedTldAlert(), ModalResponse::thirdButton);
  EXPECT_FALSE(warningIsOn());
}

// The same issue text counts on standard output and is ignored on the error stream, so the stream
// decides and not the wording alone.
TEST(ValetPlatformIssuesTest, OnlyTheStandardOutputIsRead) {
  const QString issue = QStringLiteral(
      "PHP Warning: Composer detected issues in your platform: Your Composer dependencies "
      "require a PHP version \">= 8.1.0\".\n");
  struct Case {
    const char* name;
    QList<FakeShellOutput> items;
    bool expected;
  };
  const Case cases[] = {
      {"issue on stdout",
       {{0, issue, ShellStream::stdOut}, {0, "Laravel Valet 3.1.11\n", ShellStream::stdOut}},
       true},
      {"version only", {{0, "Laravel Valet 3.1.11\n", ShellStream::stdOut}}, false},
      {"issue on stderr", {{0, issue, ShellStream::stdErr}}, false},
      {"no output", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake shell is given output for one exact command, "valet --version", so that is the
    // command the check has to run.
    auto shell = std::make_shared<TestableShell>(
        TestableShell::Expectations{{QStringLiteral("valet --version"), {c.items}}});
    ActiveShell::Override guard(shell);
    EXPECT_EQ(Valet::hasPlatformIssues(), c.expected);
  }
}

// The claim releases the flag in its destructor, so leaving the scope is enough, whether by its
// normal end or by an exception.
TEST(ValetBusyTest, OneClaimAtATimeReleasedEvenWhenTheScanFails) {
  Valet valet;
  {
    const Valet::BusyClaim first = valet.claimBusy();
    ASSERT_TRUE(first);
    EXPECT_TRUE(valet.isBusy());
    // The refused claim is a temporary and is destroyed at the end of this statement, while the
    // first one is still held.
    EXPECT_FALSE(valet.claimBusy());
    EXPECT_TRUE(valet.isBusy());  // the refused claim must not release the flag
  }
  EXPECT_FALSE(valet.isBusy());

  try {
    const Valet::BusyClaim claim = valet.claimBusy();
    // Unwinding the stack destroys the claim before the handler runs, so the flag must be free
    // again after the catch.
    throw std::runtime_error("scan failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(valet.isBusy());
}

// Eight threads are lined up and released together to make their claims collide. Checking the flag
// and setting it must be one step, or two of them could both find it free.
TEST(ValetBusyTest, OfManyCallersAtOnceExactlyOneWins) {
  Valet valet;
  std::atomic<int> winners{0};
  std::atomic<bool> go{false};
  std::atomic<int> ready{0};
  std::vector<std::thread> callers;
  // All eight slots exist before the threads start and each thread fills only its own, so the
  // vector needs no lock.
  std::vector<std::optional<Valet::BusyClaim>> held(8);
  for (int i = 0; i < 8; ++i) {
    callers.emplace_back([&, i] {
      ready.fetch_add(1);
      while (!go.load()) {
      }
      Valet::BusyClaim claim = valet.claimBusy();
      if (claim) {
        winners.fetch_add(1);
      }
      // The winning claim is moved out of the thread and kept. If it died with the thread, the
      // flag would be free again and a slower thread could win too, making the count more than
      // one.
      held[static_cast<size_t>(i)].emplace(std::move(claim));
    });
  }
  // The start signal waits until all callers have reported, so none is still being created when
  // the race begins.
  while (ready.load() < 8) {
  }
  go.store(true);
  for (auto& caller : callers) {
    caller.join();
  }
  EXPECT_EQ(winners.load(), 1);
  EXPECT_TRUE(valet.isBusy());
  // Destroying the kept claims releases the flag. The seven refused ones among them have nothing
  // to release.
  held.clear();
  EXPECT_FALSE(valet.isBusy());
}

}  // namespace
