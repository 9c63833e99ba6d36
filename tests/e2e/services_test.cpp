/*
 * Runs the services model and the Homebrew and PHP diagnostics against the fake Homebrew, and
 * compares what they publish, log and return with the brew commands the fake recorded. Work runs
 * in background jobs while the main thread pumps events, because the model announces its results
 * through a signal that the tests wait for. The services tests share one fixture: its SetUp must
 * put preferences, PHP alias and active installation in place before a model is made, since these
 * decide which services the model lists. A test then sets states or answers in the fake, clears
 * the recorded calls, acts, and checks both sides.
 */
#include "end_to_end_test.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/jobs/jobs.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "base/settings/preferences.h"
#include "homebrew/homebrew_diagnostics.h"
#include "homebrew/valet_services_manager.h"
#include "php/active_php_installation.h"
#include "php/php_env.h"
#include "php/php_setup_diagnostics.h"
#include "support/captured_log.h"
#include "support/pump_events.h"
#include "support/recording_alert_presenter.h"
#include "valet/valet.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

using testing::UnorderedElementsAre;

namespace {

// Same names in the same order as the configuration file SetUp writes. Order counts, because the
// model's user services are published in it.
const QStringList userServices = {QStringLiteral("mailpit"), QStringLiteral("nginx"),
                                  QStringLiteral("postgresql")};

// Builds a call in the form the fake records: sudo is a flag of its own and never part of the
// arguments, so brewCall(true, {"tap"}) would stand for "sudo brew tap".
FakeHomebrew::Call brewCall(bool sudo, const QStringList& arguments) {
  return {sudo, QStringLiteral("brew"), arguments};
}

// One reload asks this twice, with and without sudo. The tests compare the two calls in any order.
const QStringList servicesInfoAll = {QStringLiteral("services"), QStringLiteral("info"),
                                     QStringLiteral("--all"), QStringLiteral("--json")};

// Runs `work` in a background job, as the menu does, while the main thread's jobs run.
void runInBackground(const std::function<void()>& work) {
  // The ASSERT leaves only this helper, not the test that called it. After a job that never gets
  // ready, the caller goes on with the failure recorded.
  auto done = Jobs::run(work);
  ASSERT_TRUE(pumpEventsUntilReady(done));
  done.get();
}

// "nginx as root: inactive": one line per published service, in the model's order.
QStringList statusLines(const ServicesManager& model) {
  // Naming root or user in each line keeps two services of one formula apart: nginx appears once
  // in each group.
  QStringList lines;
  for (const Service& service : model.services()) {
    lines << service.formula.name() +
                 (service.formula.elevated() ? QStringLiteral(" as root: ")
                                             : QStringLiteral(" as user: ")) +
                 Service::rawText(service.status);
  }
  return lines;
}

// Counts only lines that begin with the prefix: "[W] a\n[E] b [W] c\n" gives 1 for "[W] ". The
// empty piece after the last newline matches no prefix that has text.
int countLines(const QString& log, const QString& prefix) {
  int count = 0;
  for (const QString& line : log.split(QLatin1Char('\n'))) {
    count += line.startsWith(prefix) ? 1 : 0;
  }
  return count;
}

// The application's situation as its start-up leaves it: the shared preferences loaded from
// the user's configuration file (listing three services of their own, one named like an
// elevated formula), the linked PHP 8.2 as the active installation, the alias read from the
// fake's package information, and services whose states as root and as the user differ.
class ServicesTest : public EndToEndTest {
protected:
  // A skip in the base SetUp returns from that function alone, so it has to be asked for here
  // before anything touches the fake.
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    // The file must be on the disk before the job below loads the custom preferences from it.
    FakeHomebrew::writeBytes(FakeHomebrew::home() + QStringLiteral("/.config/corvane/config.json"),
                             R"({"services": ["mailpit", "nginx", "postgresql"]})");
    runInBackground([] {
      // Made here over the in-memory defaults, unless an earlier test of this process made it.
      Preferences::shared().waitForCustomPreferences();
      Preferences::shared().loadCustomPreferences();
      PhpEnv::shared().determinePhpAlias();
      PhpEnv::shared().setCurrentInstall(std::make_shared<const ActivePhpInstallation>());
    });
    // A fatal failure in SetUp keeps the test body from running, so no test compares service lines
    // built from preferences or a PHP version that did not load.
    const auto custom = Preferences::shared().customPreferences();
    ASSERT_TRUE(custom && custom->services);
    ASSERT_EQ(*custom->services, userServices);
    ASSERT_EQ(HomebrewFormula::php().name(), QStringLiteral("php@8.2"));

    // reset() leaves php@8.2 running as root and mailpit stopped; the other states differ
    // between root and the user.
    FakeHomebrew::setServiceStatus(QStringLiteral("nginx"), true, QStringLiteral("none"));
    // Opposite states show a mixed-up query: nginx as root must read inactive, and would read
    // active if the user's "started" were taken for it.
    FakeHomebrew::setServiceStatus(QStringLiteral("nginx"), false, QStringLiteral("started"));
    FakeHomebrew::setServiceStatus(QStringLiteral("dnsmasq"), true, QStringLiteral("error"));
    FakeHomebrew::setServiceStatus(QStringLiteral("dnsmasq"), false, QStringLiteral("started"));
    FakeHomebrew::setServiceStatus(QStringLiteral("mailpit"), true, QStringLiteral("started"));
    // Forgets the commands the preparation ran, so that a test's list holds only its own.
    FakeHomebrew::clearCalls();
  }

  // Drops the model before the base fixture's tear-down instead of leaving it to the destruction
  // of the members afterwards. When SetUp skipped there is no model, and reset() does nothing.
  void TearDown() override {
    model.reset();
    EndToEndTest::TearDown();
  }

  // The model as the application makes it, once its first status load has published.
  ValetServicesManager& loadedModel() {
    // Waits for both conditions, since the first run may count as complete before its signal has
    // reached the counter. It uses EXPECT because a function that returns a value cannot use
    // ASSERT.
    model = std::make_unique<ValetServicesManager>();
    QObject::connect(model.get(), &ServicesManager::changed, [this] { ++changes; });
    EXPECT_TRUE(pumpEventsUntil([this] { return model->firstRunComplete() && changes > 0; }));
    return *model;
  }

  // Runs a blocking operation of the model in a background job and waits until what it
  // published has been announced.
  void runAndAwaitPublication(const std::function<void(ValetServicesManager&)>& operation) {
    // The count is taken before the job starts, because the announcement may already arrive while
    // runInBackground pumps events. With changes at 1 after the first load, the wait ends once it
    // reaches 2.
    const int before = changes;
    runInBackground([this, operation] { operation(*model); });
    EXPECT_TRUE(pumpEventsUntil([this, before] { return changes > before; }));
  }

  // The elevated formulae come first, then the user's list. The fake's "none" reads inactive,
  // "started" active and "error" error, while postgresql, which the fake does not know, reads
  // missing. Toggle::line is an index into this list, so root's nginx is 1 and the user's is 4.
  const QStringList loadedStatuses = {
      QStringLiteral("php@8.2 as root: active"), QStringLiteral("nginx as root: inactive"),
      QStringLiteral("dnsmasq as root: error"),  QStringLiteral("mailpit as user: inactive"),
      QStringLiteral("nginx as user: active"),   QStringLiteral("postgresql as user: missing"),
  };

  // Members are initialised before SetUp runs, so the in-memory defaults are in place when SetUp
  // first asks for the shared preferences.
  ActiveUserDefaults::Override defaultsGuard{std::make_shared<InMemoryUserDefaults>()};
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  // Has to stay below `alerts`: members are initialised in the order of their declaration, and the
  // guard takes that pointer.
  ActiveAlertPresenter::Override alertsGuard{alerts};
  std::unique_ptr<ValetServicesManager> model;
  int changes = 0;
};

TEST_F(ServicesTest, eachFormulaShowsTheStatusOfItsOwnQuery) {
  // The checks follow construction without pumping events, so they show the model before an answer
  // is announced: six services, all missing, and a loading text.
  model = std::make_unique<ValetServicesManager>();
  EXPECT_EQ(statusLines(*model), (QStringList{QStringLiteral("php@8.2 as root: missing"),
                                              QStringLiteral("nginx as root: missing"),
                                              QStringLiteral("dnsmasq as root: missing"),
                                              QStringLiteral("mailpit as user: missing"),
                                              QStringLiteral("nginx as user: missing"),
                                              QStringLiteral("postgresql as user: missing")}));
  EXPECT_EQ(model->statusText(), QStringLiteral("Loading..."));
  // The first model goes and its calls are forgotten, so the comparison at the end sees just the
  // two queries of the second.
  model.reset();
  FakeHomebrew::clearCalls();

  const ValetServicesManager& loaded = loadedModel();

  // The user's nginx runs while root's is stopped, root's mailpit runs while the user's is
  // stopped, and dnsmasq's error as root never shows as the user's running one.
  EXPECT_EQ(statusLines(loaded), loadedStatuses);
  // One service in error, dnsmasq as root, decides the text and colour of the whole model,
  // although others are active.
  EXPECT_TRUE(loaded.hasError());
  EXPECT_EQ(loaded.statusText(), QStringLiteral("A key service is reporting an error state."));
  EXPECT_EQ(loaded.statusColor(), QStringLiteral("StatusColorRed"));
  EXPECT_THAT(FakeHomebrew::calls(), UnorderedElementsAre(brewCall(true, servicesInfoAll),
                                                          brewCall(false, servicesInfoAll)));
}

// One row per service that is toggled from its state in loadedStatuses, with everything expected
// to change. The fields are plain literals, so a null pointer can stand for "no state".
struct Toggle {
  const char* name;
  // The command the toggle runs, as the fake received it.
  const char* command;
  // The published line of the toggled service after the reload.
  qsizetype line;
  // Replaces the entry at `line` in loadedStatuses; the other five lines must stay as they were.
  const char* after;
  // Its state in the fake afterwards, in the column the command ran in, and the other column's,
  // which the toggle leaves alone; null for a formula the fake does not know.
  bool root;
  const char* stateAfter;
  const char* otherState;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Toggle.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const Toggle& toggle, std::ostream* out) {
  *out << toggle.name;
}

// Null becomes an empty optional, so a formula the fake does not know stays distinct from one
// whose state is the text "none".
std::optional<QString> stateOf(const char* state) {
  return state ? std::optional(QString::fromLatin1(state)) : std::nullopt;
}

// Adds only WithParamInterface, because TestWithParam would bring in testing::Test a second time
// beside the fixture's own.
class ServiceToggleTest : public ServicesTest, public testing::WithParamInterface<Toggle> {};

TEST_P(ServiceToggleTest, runsTheCommandForItsStatusAndTheReloadShowsTheNewState) {
  const Toggle& toggle = GetParam();
  loadedModel();
  // Forgets the two queries of the first load, which leaves exactly three calls: the toggle's
  // command and the two queries of the reload.
  FakeHomebrew::clearCalls();

  runAndAwaitPublication(
      [&toggle](ValetServicesManager& model) { model.toggleService(toggle.name); });

  const QList<FakeHomebrew::Call> calls = FakeHomebrew::calls();
  // Fatal, because first() below needs a list that is not empty.
  ASSERT_EQ(calls.size(), 3);
  // The command has to come before the reload's queries, or these would report the old state. Only
  // its place is fixed; the two queries may come in either order.
  EXPECT_EQ(calls.first().text(), QLatin1String(toggle.command));
  EXPECT_THAT(calls.mid(1), UnorderedElementsAre(brewCall(true, servicesInfoAll),
                                                 brewCall(false, servicesInfoAll)));
  // For mailpit, entry 3 changes from "mailpit as user: inactive" to "mailpit as user: active" and
  // the rest is compared unchanged.
  QStringList expected = loadedStatuses;
  expected[toggle.line] = QLatin1String(toggle.after);
  EXPECT_EQ(statusLines(*model), expected);
  const QString formula = QLatin1String(toggle.name);
  EXPECT_EQ(FakeHomebrew::serviceStatus(formula, toggle.root), stateOf(toggle.stateAfter));
  EXPECT_EQ(FakeHomebrew::serviceStatus(formula, !toggle.root), stateOf(toggle.otherState));
  // Holds for postgresql too: its refused start raises no alert.
  EXPECT_TRUE(alerts->alerts().empty());
}

// The rows cover each status: active is stopped, inactive and missing are started, and error is
// restarted. Elevated services go through sudo, the user's own do not.
INSTANTIATE_TEST_SUITE_P(
    EachStatus, ServiceToggleTest,
    testing::Values(
        Toggle{.name = "php@8.2",
               .command = "sudo brew services stop php@8.2",
               .line = 0,
               .after = "php@8.2 as root: inactive",
               .root = true,
               .stateAfter = "none",
               .otherState = "none"},
        // The first service of the name is the elevated one; the user's nginx keeps running.
        Toggle{.name = "nginx",
               .command = "sudo brew services start nginx",
               .line = 1,
               .after = "nginx as root: active",
               .root = true,
               .stateAfter = "started",
               .otherState = "started"},
        Toggle{.name = "dnsmasq",
               .command = "sudo brew services restart dnsmasq",
               .line = 2,
               .after = "dnsmasq as root: active",
               .root = true,
               .stateAfter = "started",
               .otherState = "started"},
        Toggle{.name = "mailpit",
               .command = "brew services start mailpit",
               .line = 3,
               .after = "mailpit as user: active",
               .root = false,
               .stateAfter = "started",
               .otherState = "started"},
        // Homebrew refuses a formula it does not have; the service stays missing.
        Toggle{.name = "postgresql",
               .command = "brew services start postgresql",
               .line = 5,
               .after = "postgresql as user: missing",
               .root = false,
               .stateAfter = nullptr,
               .otherState = nullptr}),
    [](const testing::TestParamInfo<Toggle>& info) {
      return QString::fromLatin1(info.param.name)
          .remove(QLatin1Char('@'))
          .remove(QLatin1Char('.'))
          .toStdString();
    });

// `root` selects which of the two queries gets `text`; `statuses` are the six lines expected after
// the reload, in which the other query's services keep their states.
struct BadAnswer {
  const char* label;
  bool root;
  QByteArray text;
  QStringList statuses;
};

void PrintTo(const BadAnswer& bad, std::ostream* out) {
  *out << bad.label;
}

class BadServicesAnswerTest : public ServicesTest, public testing::WithParamInterface<BadAnswer> {};

TEST_P(BadServicesAnswerTest, logsOneLineAndItsQueryServicesReadMissing) {
  const BadAnswer& bad = GetParam();
  loadedModel();
  FakeHomebrew::setServicesInfoAnswer(bad.root, bad.text);

  CapturedLog log;
  runAndAwaitPublication([](ValetServicesManager& model) { model.reloadServicesStatus(); });
  const QString text = log.qText();

  EXPECT_EQ(statusLines(*model), bad.statuses);
  // Both levels are added up, so the test fixes one line per bad answer but not its level. A line
  // for each affected service would make three.
  EXPECT_EQ(countLines(text, QStringLiteral("[W] ")) + countLines(text, QStringLiteral("[E] ")), 1)
      << text.toStdString();
  EXPECT_THAT(text.toStdString(),
              testing::HasSubstr(
                  QStringLiteral("Homebrew's services information (asked %1) could not be decoded")
                      .arg(bad.root ? QStringLiteral("with sudo") : QStringLiteral("without sudo"))
                      .toStdString()));
}

// The first answer is not JSON at all. The second is valid JSON whose mailpit entry is complete
// and running, yet mailpit must read missing as well.
INSTANTIATE_TEST_SUITE_P(
    SudoOrNot, BadServicesAnswerTest,
    testing::Values(
        BadAnswer{
            "sudoMessage",
            true,
            "Error: brew services is not supported here.\n",
            {QStringLiteral("php@8.2 as root: missing"), QStringLiteral("nginx as root: missing"),
             QStringLiteral("dnsmasq as root: missing"),
             QStringLiteral("mailpit as user: inactive"), QStringLiteral("nginx as user: active"),
             QStringLiteral("postgresql as user: missing")}},
        // The second entry lacks "loaded": one bad entry refuses the whole answer.
        BadAnswer{
            "plainBadEntry",
            false,
            R"([{"name":"mailpit","service_name":"homebrew.mxcl.mailpit","running":true,)"
            R"("loaded":true},{"name":"nginx","service_name":"homebrew.mxcl.nginx",)"
            R"("running":true}])",
            {QStringLiteral("php@8.2 as root: active"), QStringLiteral("nginx as root: inactive"),
             QStringLiteral("dnsmasq as root: error"), QStringLiteral("mailpit as user: missing"),
             QStringLiteral("nginx as user: missing"),
             QStringLiteral("postgresql as user: missing")}}),
    [](const testing::TestParamInfo<BadAnswer>& info) { return std::string(info.param.label); });

class HomebrewDiagnosticsTest : public EndToEndTest {};

// Compares the whole call list without clearing it first, so the base fixture's SetUp must leave
// no calls behind.
TEST_F(HomebrewDiagnosticsTest, listsTheTapsBrewPrints) {
  FakeHomebrew::setTaps({QStringLiteral("homebrew/services"), QStringLiteral("ardenholt/cask"),
                         QStringLiteral("quellmoor/php")});

  runInBackground([] { HomebrewDiagnostics::loadInstalledTaps(); });

  EXPECT_EQ(HomebrewDiagnostics::installedTaps(),
            (QStringList{QStringLiteral("homebrew/services"), QStringLiteral("ardenholt/cask"),
                         QStringLiteral("quellmoor/php")}));
  EXPECT_EQ(FakeHomebrew::calls(), QList{brewCall(false, {QStringLiteral("tap")})});
}

TEST_F(HomebrewDiagnosticsTest, readsDnsmasqsServicesInformationThroughSudo) {
  struct Case {
    const char* label;
    // No value leaves the fake to answer with its own entry, whereas an empty byte array is an
    // answer of zero bytes, which cannot be decoded.
    std::optional<QByteArray> answer;
    bool cannotLoad;
  };
  for (const Case& current :
       {Case{"dnsmasq's own entry", std::nullopt, false},
        Case{"a message", "sudo: a password is required\n", true}, Case{"nothing", "", true}}) {
    SCOPED_TRACE(current.label);
    FakeHomebrew::setServicesInfoAnswer(true, current.answer);
    // The plain query would be the wrong one: it is never asked.
    FakeHomebrew::setServicesInfoAnswer(false, QByteArray("not JSON"));
    FakeHomebrew::clearCalls();

    // Starts as the opposite of the expected result, so a job that never assigns it fails the
    // comparison.
    bool cannotLoad = !current.cannotLoad;
    CapturedLog log;
    runInBackground([&cannotLoad] {
      cannotLoad = HomebrewDiagnostics::cannotLoadService(QStringLiteral("dnsmasq"));
    });
    const QString text = log.qText();

    EXPECT_EQ(cannotLoad, current.cannotLoad);
    EXPECT_EQ(countLines(text, QStringLiteral("[W] ")), current.cannotLoad ? 1 : 0)
        << text.toStdString();
    // One query naming dnsmasq is enough, and it has to go through sudo even when its answer is
    // useless.
    EXPECT_EQ(FakeHomebrew::calls(),
              QList{brewCall(true, {QStringLiteral("services"), QStringLiteral("info"),
                                    QStringLiteral("dnsmasq"), QStringLiteral("--json")})});
  }
}

// The outside tap's php formula, as "brew info quellmoor/php/php --json" prints it.
QByteArray tapPhpInfo(const QString& aliasVersion) {
  return QStringLiteral(
             R"([{"name":"php","full_name":"quellmoor/php/php","tap":"quellmoor/php",)"
             R"("aliases":["php@%1"],"versioned_formulae":[],"versions":{"stable":"%1.0"},)"
             R"("installed":[],"linked_keg":null}])"
             "\n")
      .arg(aliasVersion)
      .toUtf8();
}

TEST_F(HomebrewDiagnosticsTest, findsThePhpAliasConflictWithTheOutsideTap) {
  Valet valet;
  // The version is set before the features are evaluated, and detectPhpVersions takes the prepared
  // Valet.
  valet.setVersion(VersionNumber::make(
      ActiveShell::shared()->capture(Paths::valet() + QStringLiteral(" --version")).out));
  valet.evaluateFeatureSupport();
  runInBackground([&valet] {
    PhpEnv::shared().determinePhpAlias();
    PhpEnv::shared().detectPhpVersions(valet);
  });
  // The table below rests on this: a tap alias of 8.3 is the same version, and 8.2 is another one.
  ASSERT_EQ(PhpEnv::shared().phpAliasVersion(), QStringLiteral("8.3"));

  struct Case {
    const char* label;
    std::optional<QString> tapAlias;
    bool conflict;
    const char* logged;
  };
  // The untapped case must come first, because package information set by a later round is not
  // taken back.
  for (const Case& current :
       {Case{"not tapped", std::nullopt, false,
             "The user does not appear to have tapped: quellmoor/php"},
        Case{"the same version", QStringLiteral("8.3"), false,
             "All seems to be OK. No conflicts, both are PHP 8.3."},
        Case{"another installed version", QStringLiteral("8.2"), true,
             "[W] Both conflicting aliases seem to be installed, warning the user!"}}) {
    SCOPED_TRACE(current.label);
    if (current.tapAlias) {
      FakeHomebrew::setPackageInfo(QStringLiteral("quellmoor/php/php"),
                                   tapPhpInfo(*current.tapAlias));
    }
    FakeHomebrew::clearCalls();

    bool conflict = !current.conflict;
    CapturedLog log;
    runInBackground([&conflict] { conflict = PhpSetupDiagnostics::checkForPhpAliasConflict(); });

    EXPECT_EQ(conflict, current.conflict);
    EXPECT_THAT(log.text(), testing::HasSubstr(current.logged));
    // Each check asks brew once, also when the formula is unknown.
    EXPECT_EQ(FakeHomebrew::calls(),
              QList{brewCall(false, {QStringLiteral("info"), QStringLiteral("quellmoor/php/php"),
                                     QStringLiteral("--json")})});
  }
}

}  // namespace
