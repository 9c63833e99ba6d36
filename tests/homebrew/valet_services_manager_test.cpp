/*
 * Drives ValetServicesManager with canned answers to Homebrew's two service queries, one with sudo
 * and one without, and checks the resulting statuses, alerts, log lines and commands. Answers have
 * to be set before the manager is built, because building it brings a first load; answers changed
 * later count from the next load. Queries run in background jobs but new statuses are published on
 * the main thread, so the tests pump or drain its events before they expect a change. The toggle
 * tests also record opened files and look at the commands that follow the first load.
 */
#include "homebrew/valet_services_manager.h"

#include "base/files/active_file_opener.h"
#include "base/text/localization.h"

#include "services_test_environment.h"

#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using Status = Service::Status;

// The two queries run at the same time, so their recorded order can differ between runs, and
// comparing sets ignores it. Duplicates collapse as well, so callers check the number of commands
// separately.
QSet<QString> asSet(const QStringList& lines) {
  return QSet<QString>(lines.begin(), lines.end());
}

QList<Status> statusesOf(const QList<Service>& services) {
  QList<Status> statuses;
  for (const Service& service : services) {
    statuses.append(service.status);
  }
  return statuses;
}

// nginx is also one of the root services, so the loaded list has two entries of that name, told
// apart by the formula's sudo flag.
const QStringList userServices{QStringLiteral("redis"), QStringLiteral("mailpit"),
                               QStringLiteral("nginx")};

class ValetServicesManagerTest : public ServicesTest {
protected:
  ServiceFormulaSources sources = sourcesWith(QStringLiteral("php@8.2"), false, userServices);
};

TEST_F(ValetServicesManagerTest, ALoadMatchesEachFormulaAgainstItsOwnQueryOnly) {
  answerFromFixtures("sudo_info.json", "plain_info.json");
  const auto manager = loadedManager(sources);

  // php@8.2 runs as root, nginx (root) is stopped, dnsmasq reports "error". Of the user's
  // services, redis runs, mailpit runs only as root (so the user's reads missing), and the
  // user's own nginx runs although the root one does not.
  EXPECT_EQ(statusesOf(manager->services()),
            (QList<Status>{Status::active, Status::inactive, Status::error, Status::active,
                           Status::missing, Status::active}));
  EXPECT_TRUE(manager->services()[5].formula == HomebrewFormula(QStringLiteral("nginx"), false));
  // nginx is inactive and mailpit missing at the same time, yet the one error, from dnsmasq,
  // decides the text and the colour.
  EXPECT_EQ(manager->statusText(), QStringLiteral("A key service is reporting an error state."));
  EXPECT_EQ(manager->statusColor(), QStringLiteral("StatusColorRed"));
  EXPECT_TRUE(manager->hasError());
  // Only the tracked names of each query are kept: four from sudo, two from the plain one.
  EXPECT_EQ(manager->homebrewServices().size(), 5);
}

TEST_F(ValetServicesManagerTest, TheTwoQueriesRunAtTheSameTime) {
  // Each query waits until the other has started; run one after the other, the first would
  // give up waiting and the flag would stay unset.
  class RendezvousShell : public RecordingShell {
  public:
    ShellOutput capture(const QString& command) override {
      // The first thread to arrive keeps the lock until wait_for releases it, which lets the
      // second one in. The second finds `arrived` at 2, so its own wait returns at once.
      std::unique_lock lock(mutex);
      ++arrived;
      changed.notify_all();
      met = changed.wait_for(lock, std::chrono::seconds(20), [this] { return arrived >= 2; });
      // Once false, `bothMet` stays false. If the queries ran in turn, the first would time out
      // with `arrived` at 1 and the second would succeed at 2: `met` would end as true, but
      // `bothMet` would keep the failure.
      bothMet = bothMet && met;
      // Released before the base class records the command, so the mutex covers nothing but the
      // rendezvous itself.
      lock.unlock();
      return RecordingShell::capture(command);
    }
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool met = false;
    bool bothMet = true;
  };
  const auto rendezvous = std::make_shared<RendezvousShell>();
  rendezvous->setAnswer(sudoQuery, {QStringLiteral("[]"), {}});
  rendezvous->setAnswer(plainQuery, {QStringLiteral("[]"), {}});
  const ActiveShell::Override guard(rendezvous);
  const auto manager = loadedManager(sources);
  // The query threads wrote these fields under the mutex, so they are read under it too.
  const std::lock_guard lock(rendezvous->mutex);
  EXPECT_EQ(rendezvous->arrived, 2);
  EXPECT_TRUE(rendezvous->bothMet);
  EXPECT_EQ(asSet(rendezvous->commands()), (QSet<QString>{sudoQuery, plainQuery}));
}

TEST_F(ValetServicesManagerTest, ALoadPublishesOnTheMainThreadWithoutWaitingForIt) {
  // The first load finds no services, so they all start as missing. The fixtures set afterwards
  // make the effect of the second load visible.
  answer(sudoQuery, "[]");
  answer(plainQuery, "[]");
  const auto manager = loadedManager(sources);
  answerFromFixtures("sudo_info.json", "plain_info.json");

  int published = 0;
  int announced = 0;
  bool onMain = true;
  const auto onMainThread = [] {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
  };
  // A direct connection runs the handler on whichever thread emits, so `onMain` tells where the
  // signal came from. The default connection would queue a background signal to the receiver's
  // thread, and the check would pass even for a wrong emitter.
  QObject::connect(
      manager.get(), &ServicesManager::servicesChanged, manager.get(),
      [&] {
        ++published;
        onMain = onMain && onMainThread();
      },
      Qt::DirectConnection);
  QObject::connect(
      manager.get(), &ServicesManager::changed, manager.get(),
      [&] {
        ++announced;
        onMain = onMain && onMainThread();
      },
      Qt::DirectConnection);

  // wait() blocks the main thread without running its events, so a reload that needed that thread
  // to finish would hang here.
  Jobs::run([&] { manager->reloadServicesStatus(); }).wait();
  // The answers are in, the publishing job waits for the main thread.
  EXPECT_EQ(manager->homebrewServices().size(), 5);
  EXPECT_EQ(published, 0);
  // Still the list of the first load: the new answers are stored, but the statuses do not change
  // until the publishing job runs.
  EXPECT_EQ(manager->services().first().status, Status::missing);

  // Waits for the last thing of interest, `changed`, so the count and the status below are read
  // after publishing.
  EXPECT_TRUE(pumpEventsUntil([&] { return announced == 1; }));
  EXPECT_EQ(published, 1);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(manager->services().first().status, Status::active);
}

TEST_F(ValetServicesManagerTest, TheFirstRunCompletesOnceOnly) {
  answerFromFixtures("sudo_info.json", "plain_info.json");
  // Built directly rather than through loadedManager(), so the handler can be connected before the
  // first run completes. No load is requested here, as construction sets it off.
  ValetServicesManager manager(sources);
  int completions = 0;
  QObject::connect(&manager, &ServicesManager::firstRunCompleteChanged, &manager,
                   [&] { ++completions; });
  ASSERT_TRUE(pumpEventsUntil([&] { return manager.firstRunComplete(); }));
  // Published before the first run was marked complete.
  EXPECT_EQ(manager.services().first().status, Status::active);
  Jobs::run([&] { manager.reloadServicesStatus(); }).wait();
  // Runs what the second reload queued, so a second completion would be counted before the check
  // below.
  drainMainThread();
  EXPECT_TRUE(manager.firstRunComplete());
  EXPECT_EQ(completions, 1);
}

TEST_F(ValetServicesManagerTest, AnUnreadableAnswerLeavesItsFormulaeMissingWithOneLogLine) {
  struct Case {
    const char* what;
    const char* sudo;
    const char* plain;
    QList<Status> expected;
    const char* logged;
  };
  // The first three statuses depend on the sudo query and the last three on the plain one, so an
  // unreadable answer blanks its own half. With bad sudo text the root three are missing while
  // redis and the user's nginx stay active.
  const Case cases[] = {
      {.what = "the sudo query prints no JSON",
       .sudo = "not_json.txt",
       .plain = "plain_info.json",
       .expected = {Status::missing, Status::missing, Status::missing, Status::active,
                    Status::missing, Status::active},
       .logged =
           "[W] Homebrew's services information (asked with sudo) could not be decoded, so its "
           "services read as missing: Not valid JSON"},
      // The good first element of the plain answer is not kept either.
      {.what = "the plain answer has one bad element",
       .sudo = "sudo_info.json",
       .plain = "second_lacks_loaded.json",
       .expected = {Status::active, Status::inactive, Status::error, Status::missing,
                    Status::missing, Status::missing},
       .logged =
           "[W] Homebrew's services information (asked without sudo) could not be decoded, so its "
           "services read as missing: [1].loaded: The required member is missing.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A load of empty answers comes first, outside the capture, so the log holds the output of one
    // reload.
    answer(sudoQuery, "[]");
    answer(plainQuery, "[]");
    const auto manager = loadedManager(sources);
    answerFromFixtures(c.sudo, c.plain);
    // The wait is inside the capture, so what the background job prints is caught before the
    // capture ends.
    const QString log =
        printed([&] { Jobs::run([&] { manager->reloadServicesStatus(); }).wait(); });
    drainMainThread();
    EXPECT_EQ(statusesOf(manager->services()), c.expected);
    // Compares the beginning, because the first case's text stops short of the end of its line.
    // The newline count then shows that nothing else was logged.
    EXPECT_TRUE(log.startsWith(QString::fromUtf8(c.logged))) << log.toStdString();
    EXPECT_EQ(log.count(QLatin1Char('\n')), 1) << log.toStdString();
  }
}

// Both calls go to one list with a prefix, so a test sees which was made and in what order.
class RecordingFileOpener : public FileOpenerProtocol {
public:
  void openWithDefaultApplication(const QString& path) override {
    calls.append(QStringLiteral("open ") + path);
  }
  void revealInFileManager(const QString& path) override {
    calls.append(QStringLiteral("reveal ") + path);
  }
  QStringList calls;
};

class ValetServicesToggleTest : public ValetServicesManagerTest {
protected:
  // Toggles `name` in a background job and lets the error check that follows run.
  void toggle(ValetServicesManager& manager, const QString& name) {
    // Events are pumped while the job runs, so work it hands to the main thread can go ahead. A
    // failed ASSERT returns from this helper only, and the calling test continues.
    auto done = Jobs::run([&] { manager.toggleService(name); });
    ASSERT_TRUE(pumpEventsUntilReady(done));
    done.get();
    drainMainThread();
  }

  // The command lines after the first load's two queries.
  QStringList commandsAfterLoad() const { return shell->commands().mid(2); }

  std::shared_ptr<RecordingFileOpener> opener = std::make_shared<RecordingFileOpener>();
  // Members are initialised in declaration order, so this has to stay below `opener`, which it
  // takes as its argument.
  ActiveFileOpener::Override openerGuard{opener};
};

TEST_F(ValetServicesToggleTest, TheStatusChoosesTheActionAndTheFlagChoosesSudo) {
  const QString brew = QStringLiteral("/opt/homebrew/bin/brew services ");
  struct Case {
    const char* name;
    QString command;
  };
  // Active leads to stop, inactive or missing to start, and error to restart. The name nginx fits
  // two services and the root one is taken, hence the sudo. In the last row the quote in the name
  // closes the quoted word, is added escaped and opens the word again, so $(reboot) stays within
  // single quotes and the shell does not expand it.
  const Case cases[] = {
      {"php@8.2", QStringLiteral("sudo ") + brew + QStringLiteral("stop 'php@8.2'")},
      {"nginx", QStringLiteral("sudo ") + brew + QStringLiteral("start 'nginx'")},
      {"dnsmasq", QStringLiteral("sudo ") + brew + QStringLiteral("restart 'dnsmasq'")},
      {"redis", brew + QStringLiteral("stop 'redis'")},
      {"mailpit", brew + QStringLiteral("start 'mailpit'")},
      {"it's $(reboot)", brew + QStringLiteral("start 'it'\\''s $(reboot)'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // commandsAfterLoad() drops the first two lines of `shell`, which is right only if each case
    // starts with an empty one.
    shell = std::make_shared<RecordingShell>();
    const ActiveShell::Override guard(shell);
    answerFromFixtures("sudo_info.json", "plain_info.json");
    QStringList names = userServices;
    // Added to the tracked names, since toggling an untracked name runs no command at all.
    names.append(QStringLiteral("it's $(reboot)"));
    const auto manager = loadedManager(sourcesWith(QStringLiteral("php@8.2"), false, names));
    toggle(*manager, QString::fromUtf8(c.name));
    // The command, then a status load.
    const QStringList commands = commandsAfterLoad();
    // One command and two queries. The set comparison below would hide a repeated query, and
    // first() needs a list that is not empty.
    ASSERT_EQ(commands.size(), 3);
    EXPECT_EQ(commands.first(), c.command);
    EXPECT_EQ(asSet(commands.mid(1)), (QSet<QString>{sudoQuery, plainQuery}));
  }
}

TEST_F(ValetServicesToggleTest, ATogglePublishesTheNewState) {
  answerFromFixtures("sudo_info.json", "plain_info.json");
  const auto manager = loadedManager(sources);
  EXPECT_EQ(manager->services()[1].status, Status::inactive);
  // Homebrew now reports the root nginx as running.
  answer(sudoQuery, QByteArray(R"([{"name":"nginx","service_name":"homebrew.mxcl.nginx",)"
                               R"("running":true,"loaded":true}])"));
  // The command has no effect on the canned answers, so the new status can come only from the load
  // that follows it.
  toggle(*manager, QStringLiteral("nginx"));
  EXPECT_EQ(manager->services()[1].status, Status::active);
  // The user's nginx, matched against its own query, is unchanged.
  EXPECT_EQ(manager->services()[5].status, Status::active);
}

TEST_F(ValetServicesToggleTest, AUserServiceNamedLikeAnElevatedOneTogglesItselfWithoutSudo) {
  answerFromFixtures("sudo_info.json", "plain_info.json");
  const auto manager = loadedManager(sources);
  ASSERT_EQ(manager->services()[5].status, Status::active);
  // The name alone would pick the root nginx, which is stopped, and start it with sudo. The
  // formula selects by name and flag, and as the user's nginx is active, the command is a stop
  // without sudo.
  auto done =
      Jobs::run([&] { manager->toggleService(HomebrewFormula(QStringLiteral("nginx"), false)); });
  ASSERT_TRUE(pumpEventsUntilReady(done));
  done.get();
  drainMainThread();
  ASSERT_FALSE(commandsAfterLoad().isEmpty());
  EXPECT_EQ(commandsAfterLoad().first(),
            QStringLiteral("/opt/homebrew/bin/brew services stop 'nginx'"));
}

TEST_F(ValetServicesToggleTest, AnUnknownNameLogsOneErrorAndRunsNothing) {
  answerFromFixtures("sudo_info.json", "plain_info.json");
  const auto manager = loadedManager(sources);
  const QString log = printed([&] { toggle(*manager, QStringLiteral("postgresql")); });
  EXPECT_EQ(log, QStringLiteral("[E] The wrapper for 'postgresql' is missing.\n"));
  // No status load follows either: a name without a service ends the toggle before anything is
  // asked of Homebrew.
  EXPECT_TRUE(commandsAfterLoad().isEmpty());
}

TEST_F(ValetServicesToggleTest, AServiceNowInErrorShowsTheAlertThatOpensItsLog) {
  answerFromFixtures("sudo_info.json", "plain_info.json");
  const auto manager = loadedManager(sources);
  // Set before the toggle, because the alert is shown and answered while it runs. The tertiary
  // button is the one that shows the log.
  presenter->answerWith({AlertButtonRole::tertiary});
  const QString log = printed([&] { toggle(*manager, QStringLiteral("dnsmasq")); });

  EXPECT_EQ(log, QStringLiteral("[E] The service 'dnsmasq' is now reporting an error.\n"));
  ASSERT_EQ(presenter->alerts().size(), 1u);
  const BetterAlertContent& alert = presenter->alerts().front();
  EXPECT_EQ(alert.title,
            localized(QStringLiteral("alert.service_error.title"), {QStringLiteral("dnsmasq")}));
  EXPECT_EQ(alert.subtitle, localized(QStringLiteral("alert.service_error.subtitle.error_log"),
                                      {QStringLiteral("dnsmasq")}));
  EXPECT_EQ(alert.description, localized(QStringLiteral("alert.service_error.extra")));
  // The title was compared with another result of localized(), and the two would agree even if the
  // name were never filled in. This check would notice.
  EXPECT_TRUE(alert.title.contains(QStringLiteral("dnsmasq")));
  EXPECT_EQ(alert.primary.text, localized(QStringLiteral("alert.service_error.button.close")));
  EXPECT_EQ(alert.tertiary.text, localized(QStringLiteral("alert.service_error.button.show_log")));
  EXPECT_FALSE(alert.shows(AlertButtonRole::secondary));
  EXPECT_EQ(opener->calls, QStringList{QStringLiteral("open /opt/homebrew/var/log/dnsmasq.log")});
}

TEST_F(ValetServicesToggleTest, WithoutAnErrorLogTheAlertOnlyCloses) {
  answerFromFixtures("sudo_info.json", "plain_info.json");
  const auto manager = loadedManager(sources);
  // The record has an error status but names no log file, so the alert gets another subtitle and
  // no button to show one.
  answer(sudoQuery, QByteArray(R"([{"name":"dnsmasq","service_name":"homebrew.mxcl.dnsmasq",)"
                               R"("running":false,"loaded":true,"status":"error"}])"));
  toggle(*manager, QStringLiteral("dnsmasq"));
  ASSERT_EQ(presenter->alerts().size(), 1u);
  const BetterAlertContent& alert = presenter->alerts().front();
  EXPECT_EQ(alert.subtitle, localized(QStringLiteral("alert.service_error.subtitle.no_error_log"),
                                      {QStringLiteral("dnsmasq")}));
  EXPECT_FALSE(alert.shows(AlertButtonRole::tertiary));
  EXPECT_TRUE(opener->calls.isEmpty());
}

TEST_F(ValetServicesToggleTest, AUserServiceIsCheckedAgainstItsOwnQuery) {
  // The root nginx reports an error; the user's nginx, toggled here, does not.
  QByteArray sudo = servicesFixture("sudo_info.json");
  // The pattern spans the record from name to status, so that the status changed is nginx's and
  // not another service's.
  sudo.replace(R"("name":"nginx","service_name":"homebrew.mxcl.nginx","running":false,)"
               R"("loaded":false,"schedulable":false,"pid":null,"exit_code":null,"user":null,)"
               R"("status":"none")",
               R"("name":"nginx","service_name":"homebrew.mxcl.nginx","running":false,)"
               R"("loaded":false,"schedulable":false,"pid":null,"exit_code":null,"user":null,)"
               R"("status":"error")");
  answer(sudoQuery, sudo);
  answer(plainQuery, servicesFixture("plain_info.json"));
  const auto manager = loadedManager(sources);
  // replace() leaves the text alone when its pattern is not found. The root nginx would then read
  // inactive and the checks below would prove nothing, so the test stops here.
  ASSERT_EQ(manager->services()[1].status, Status::error);
  EXPECT_EQ(manager->statusOf(HomebrewFormula(QStringLiteral("nginx"), false)), Status::active);
  // Called directly, without a toggle, so the statuses are those of the load above: error for the
  // root nginx, active for the user's.
  manager->checkForServiceError(HomebrewFormula(QStringLiteral("nginx"), false));
  EXPECT_TRUE(presenter->alerts().empty());
}

TEST(ValetServicesErrorLog, OpensALogFileAndRevealsAnythingElse) {
  class Alert : public BetterAlertVC {
  public:
    void closeWithResponse(int code) override { response = code; }
    // Starts at 0, so the 1 expected below shows that the alert was closed.
    int response = 0;
  };
  const auto opener = std::make_shared<RecordingFileOpener>();
  const ActiveFileOpener::Override guard(opener);
  Alert alert;
  ValetServicesManager::showErrorLog(QStringLiteral("/var/log/nginx/error.log"), alert);
  EXPECT_EQ(alert.response, 1);
  // Differs from the first path in its ending alone, which is what decides between opening and
  // revealing.
  ValetServicesManager::showErrorLog(QStringLiteral("/var/log/nginx/error.txt"), alert);
  EXPECT_EQ(opener->calls, (QStringList{QStringLiteral("open /var/log/nginx/error.log"),
                                        QStringLiteral("reveal /var/log/nginx/error.txt")}));
}

}  // namespace
