#include "app/instance/inter_app.h"

#include "app/ui_interfaces/windows_protocol.h"
#include "base/alerts/active_alert_presenter.h"
#include "support/captured_log.h"
#include "support/drain_main_thread.h"
#include "support/in_memory_shared_preferences.h"
#include "support/qt_printers.h"
#include "support/recording_alert_presenter.h"
#include "support/recording_main_menu.h"
#include "support/recording_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The versions that count as installed in these tests. A switch to one of them reaches the menu; a
// switch to another, such as 5.6 or 9.9, leads to the "unavailable" alert instead.
const QStringList available{"8.2", "8.1", "7.4"};

// The recorders are declared before the overrides because members are built in order of
// declaration: an override needs its recorder to exist. They are destroyed in reverse, so the
// overrides go before the fixture lets go of the recorders.
class InterAppTest : public testing::Test {
protected:
  InterAppTest() { inMemorySharedPreferences(); }

  // What one batch led to, once every job it started has run.
  void send(InterApp& handler, const QStringList& urls) {
    handler.handle(urls);
    // A failed ASSERT leaves only this helper, not the calling test, so the caller's own checks
    // still run after it.
    ASSERT_TRUE(drainMainThread());
  }

  // Gives the subtitle of the newest alert, or nothing when none was shown. A caller that
  // dereferences the result must first have checked that there is an alert.
  std::optional<QString> alertSubtitle() const {
    if (alerts->alerts().empty()) {
      return std::nullopt;
    }
    return alerts->alerts().back().subtitle;
  }

  std::shared_ptr<RecordingMainMenu> menu = std::make_shared<RecordingMainMenu>();
  std::shared_ptr<RecordingWindows> windows = std::make_shared<RecordingWindows>();
  std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
  ActiveMainMenu::Override installedMenu{menu};
  // The menu recorder is installed a second time, as the PHP switch. Both kinds of call therefore
  // land in one list, which lets a test check the order of a switch relative to a service command.
  ActivePhpSwitch::Override installedSwitch{menu};
  ActiveWindows::Override installedWindows{windows};
  ActiveAlertPresenter::Override installedAlerts{alerts};
};

// One batch and everything it may lead to. An empty list means that no such call is allowed, and
// an unset unavailableVersion means that no alert may appear, so a row with all three empty
// expects the batch to be ignored silently.
struct UrlCase {
  const char* name;
  QStringList urls;
  QStringList menuCalls;
  QStringList windowCalls;
  std::optional<QString> unavailableVersion;  // shown in the "not available" alert
};

// googletest finds this through argument-dependent lookup when it prints a parameter. Without it a
// failure would show the bytes of the struct rather than the name of the case.
void PrintTo(const UrlCase& entry, std::ostream* out) {
  *out << entry.name;
}

class UrlTableTest : public InterAppTest, public testing::WithParamInterface<UrlCase> {};

TEST_P(UrlTableTest, RunsTheMatchingRows) {
  const UrlCase& entry = GetParam();
  InterApp handler([] { return available; });
  // Without this the batch would stay in the queue and each row that expects a call or an alert
  // would fail.
  handler.markReady();
  send(handler, entry.urls);
  EXPECT_EQ(menu->calls(), entry.menuCalls);
  EXPECT_EQ(windows->calls(), entry.windowCalls);
  if (entry.unavailableVersion) {
    // Stops here when there is no alert, because the next two checks read the first element and
    // dereference the subtitle.
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title, QStringLiteral("PHP version unavailable"));
    // arg() runs once and does not look again at the text it inserted. For the version "%1%2" the
    // result is "PHP %1%2 is not installed, ...", which is what the placeholder row relies on.
    EXPECT_EQ(*alertSubtitle(), QStringLiteral("PHP %1 is not installed, so the switch cannot be "
                                               "made.")
                                    .arg(*entry.unavailableVersion));
  } else {
    EXPECT_TRUE(alerts->alerts().empty());
  }
}

QString longUrl() {
  // The prefix has 21 characters, so the whole URL has 21 + 65536 = 65557. The alert must not show
  // all of it: its row expects 32 nines followed by one ellipsis character.
  return QStringLiteral("corvane://switch/php/") + QString(64 * 1024, QLatin1Char('9'));
}

// Matching is by prefix and case-sensitive: "listing/of/sites" runs "list", while "LIST" runs
// nothing. A version is the last non-empty piece between slashes, so "switch/php/../8.2" gives
// 8.2, and "switch/php/" gives "php", which is not installed. Percent escapes are not decoded:
// "8%2E1" stays as it is and is reported as missing. A NUL shows up in the alert as U+FFFD. The
// last argument turns each name into a test name, which is why names hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, UrlTableTest,
    testing::Values(UrlCase{.name = "list",
                            .urls = {"corvane://list"},
                            .menuCalls = {},
                            .windowCalls = {"domainList"},
                            .unavailableVersion = {}},
                    UrlCase{.name = "list_with_more_after_it",
                            .urls = {"corvane://listing/of/sites"},
                            .menuCalls = {},
                            .windowCalls = {"domainList"},
                            .unavailableVersion = {}},
                    UrlCase{.name = "services_stop",
                            .urls = {"corvane://services/stop"},
                            .menuCalls = {"stopValetServices"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "restart_all",
                            .urls = {"corvane://services/restart/all"},
                            .menuCalls = {"restartValetServices"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "restart_nginx",
                            .urls = {"corvane://services/restart/nginx"},
                            .menuCalls = {"restartNginx"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "restart_php",
                            .urls = {"corvane://services/restart/php"},
                            .menuCalls = {"restartPhpFpm"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "restart_dnsmasq",
                            .urls = {"corvane://services/restart/dnsmasq"},
                            .menuCalls = {"restartDnsMasq"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "locate_config",
                            .urls = {"corvane://locate/config"},
                            .menuCalls = {"openActiveConfigFolder"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "locate_composer",
                            .urls = {"corvane://locate/composer"},
                            .menuCalls = {"openGlobalComposerFolder"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "locate_valet",
                            .urls = {"corvane://locate/valet"},
                            .menuCalls = {"openValetConfigFolder"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "phpinfo",
                            .urls = {"corvane://phpinfo"},
                            .menuCalls = {"openPhpInfo"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "switch",
                            .urls = {"corvane://switch/php/8.1"},
                            .menuCalls = {"switchIfAvailable 8.1"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "switch_trailing_slash",
                            .urls = {"corvane://switch/php/8.1/"},
                            .menuCalls = {"switchIfAvailable 8.1"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "switch_without_version",
                            .urls = {"corvane://switch/php/"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = "php"},
                    UrlCase{.name = "switch_to_missing_version",
                            .urls = {"corvane://switch/php/5.6"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = "5.6"},
                    UrlCase{.name = "first_url_only",
                            .urls = {"corvane://phpinfo", "corvane://list"},
                            .menuCalls = {"openPhpInfo"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "scheme_removed_everywhere",
                            .urls = {"corvane://corvane://list"},
                            .menuCalls = {},
                            .windowCalls = {"domainList"},
                            .unavailableVersion = {}},
                    UrlCase{.name = "incomplete_command",
                            .urls = {"corvane://services/restart"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "unknown_command",
                            .urls = {"corvane://quit"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "capitals",
                            .urls = {"corvane://LIST"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "scheme_alone",
                            .urls = {"corvane://"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "empty_batch",
                            .urls = {},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "percent_escapes_stay",
                            .urls = {"corvane://switch/php/8%2E1"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = "8%2E1"},
                    UrlCase{.name = "placeholders_stay_text",
                            .urls = {"corvane://switch/php/%1%2"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = "%1%2"},
                    UrlCase{.name = "escaped_command",
                            .urls = {"corvane://%6Cist"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "dot_dot_reaches_only_available",
                            .urls = {"corvane://switch/php/../8.2"},
                            .menuCalls = {"switchIfAvailable 8.2"},
                            .windowCalls = {},
                            .unavailableVersion = {}},
                    UrlCase{.name = "dot_dot_elsewhere",
                            .urls = {"corvane://switch/php/../../etc/passwd"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = "passwd"},
                    UrlCase{.name = "shell_text",
                            .urls = {"corvane://switch/php/8.1;$(reboot)`id`'"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = "8.1;$(reboot)`id`'"},
                    UrlCase{.name = "nul",
                            .urls = {QStringLiteral("corvane://switch/php/8.1") + QChar(0) + "x"},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = QStringLiteral("8.1\uFFFDx")},
                    UrlCase{.name = "sixty_four_kib",
                            .urls = {longUrl()},
                            .menuCalls = {},
                            .windowCalls = {},
                            .unavailableVersion = QString(32, QLatin1Char('9')) + QChar(0x2026)}),
    [](const testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

// Because a command matches every URL text that starts with it, a row that began another row would
// claim URLs meant for that one, or both would apply. Adding a row such as "services/restart"
// would break this test.
TEST_F(InterAppTest, NoCommandIsThePrefixOfAnother) {
  const InterApp handler([] { return available; });
  QStringList commands;
  for (const InterApp::Action& row : handler.commands()) {
    commands << row.command;
  }
  EXPECT_EQ(commands,
            (QStringList{"list", "services/stop", "services/restart/all", "services/restart/nginx",
                         "services/restart/php", "services/restart/dnsmasq", "locate/config",
                         "locate/composer", "locate/valet", "phpinfo", "switch/php/"}));
  for (const QString& command : commands) {
    for (const QString& other : commands) {
      // A command is compared with itself too, and the first half of the condition lets that pair
      // pass. It would also let two equal rows pass, but the comparison with the full list above
      // catches those.
      EXPECT_TRUE(command == other || !other.startsWith(command)) << command.toStdString();
    }
  }
}

TEST_F(InterAppTest, ArgumentIsTheLastNonEmptyPiece) {
  EXPECT_EQ(InterApp::argument("switch/php/8.1"), "8.1");
  // Empty pieces are skipped from the end: "8.1//" splits into "8.1", "" and "", and the first one
  // with text is 8.1. A text without a slash is one piece and comes back whole, and one made of
  // slashes alone has no piece to give.
  EXPECT_EQ(InterApp::argument("switch/php/8.1//"), "8.1");
  EXPECT_EQ(InterApp::argument("list"), "list");
  EXPECT_EQ(InterApp::argument(""), "");
  EXPECT_EQ(InterApp::argument("///"), "");
  // The scheme is taken out wherever it stands, not just at the front: removing both occurrences
  // joins "switch/" and "php/".
  EXPECT_EQ(InterApp::commandText("corvane://switch/corvane://php/"), "switch/php/");
}

TEST_F(InterAppTest, DisabledByPreferenceOnlyLogs) {
  // Holds the preference at false while it is in scope, so it has to outlive both sends.
  const ScopedPreference off(PreferenceName::allowProtocolForIntegrations, false);
  InterApp handler([] { return available; });
  handler.markReady();
  CapturedLog log;
  // Two URLs in one batch give a single log line, so the refusal is per batch. The two sends
  // together give the two lines expected below.
  send(handler, {"corvane://list", "corvane://phpinfo"});
  // 5.6 is not installed, so with the preference on this would open an alert. The empty alert list
  // below shows that the refusal comes before that check.
  send(handler, {"corvane://switch/php/5.6"});
  EXPECT_EQ(log.qText(),
            "Acting on commands via corvane:// has been disabled.\n"
            "Acting on commands via corvane:// has been disabled.\n");
  EXPECT_TRUE(menu->calls().isEmpty());
  EXPECT_TRUE(windows->calls().isEmpty());
  EXPECT_TRUE(alerts->alerts().empty());
}

TEST_F(InterAppTest, BatchesBeforeReadyWaitAndRunInOrder) {
  InterApp handler([] { return available; });
  send(handler, {"corvane://services/stop"});
  send(handler, {"corvane://switch/php/7.4"});
  send(handler, {"corvane://phpinfo"});
  // The sends have already drained the main thread, so an empty list means that the handler itself
  // holds the commands back, not that their jobs are still pending.
  EXPECT_TRUE(menu->calls().isEmpty());
  handler.markReady();
  ASSERT_TRUE(drainMainThread());
  EXPECT_EQ(menu->calls(),
            (QStringList{"stopValetServices", "switchIfAvailable 7.4", "openPhpInfo"}));
  // After markReady() a batch no longer waits for anything: this is the fourth call, after the
  // three that were held.
  send(handler, {"corvane://services/restart/all"});
  EXPECT_EQ(menu->calls().last(), "restartValetServices");
  handler.markReady();
  ASSERT_TRUE(drainMainThread());
  EXPECT_EQ(menu->calls().size(), 4) << "a second markReady runs nothing again";
}

TEST_F(InterAppTest, UrlsOfThePlatformAreReadInTheirEncodedForm) {
  InterApp handler([] { return available; });
  handler.markReady();
  // The overload for QUrl lists keeps the rule of the text one: only the first URL of a batch
  // counts, so "list" opens no window here.
  handler.handle(QList<QUrl>{QUrl("corvane://switch/php/8.2"), QUrl("corvane://list")});
  // QUrl encodes the space as %20, and the handler reads that form: "8 1" arrives as "8%201", that
  // is 8, %20, 1. The expected text below is a plain literal without arg(), which would take %20
  // for a placeholder.
  handler.handle(QList<QUrl>{QUrl("corvane://switch/php/8 1")});
  ASSERT_TRUE(drainMainThread());
  EXPECT_EQ(menu->calls(), QStringList{"switchIfAvailable 8.2"});
  EXPECT_TRUE(windows->calls().isEmpty());
  EXPECT_EQ(alertSubtitle(),
            QStringLiteral("PHP 8%201 is not installed, so the switch cannot be made."));
}

// Shows each alert as the real one does, with an event loop of its own that runs until it is
// answered; while the first is open, `whileOpen` sends more commands, and `whenClosing` runs as
// it closes.
class LoopingAlertPresenter : public AlertPresenter {
public:
  // Both hooks run at most once, at the first alert that finds them set. Later alerts just record
  // themselves and close.
  std::function<void()> whileOpen;
  std::function<void()> whenClosing;
  QStringList subtitles;
  // The largest number of alerts that were open at the same time. It stays at 1 as long as none
  // opens inside another.
  int deepest = 0;

  int showModal(const BetterAlertContent& alert) override {
    subtitles << alert.subtitle;
    deepest = std::max(deepest, ++depth);
    // The hook is emptied before it is called. If its commands opened a nested alert, that one
    // would find no hook and could not start the same flood again.
    if (const auto send = std::exchange(whileOpen, nullptr)) {
      send();
    }
    // Plays the part of the event loop of an open alert: jobs queued by the hook run now, while
    // depth still counts this alert. A handler that showed a second alert from such a job would
    // push deepest to 2.
    EXPECT_TRUE(drainMainThread());
    // Runs after the drain, so a job queued here is not picked up by this alert's own loop and is
    // left for the time after showModal() returns.
    if (const auto closing = std::exchange(whenClosing, nullptr)) {
      closing();
    }
    --depth;
    return ModalResponse::firstButton;
  }
  void showSheet(QObject*, const ConfirmationContent&) override {}

private:
  int depth = 0;
};

QString unavailable(const QString& version) {
  return QStringLiteral("PHP %1 is not installed, so the switch cannot be made.").arg(version);
}

// Traced through: 9.9 opens the alert, and its repeats are dropped. 9.8 and 8.1 each wait once,
// whatever the 200 rounds send. 9.7 is dropped because the missing version 9.8 already waits, and
// so is 9.6 later. 7.4 is installed and new, so it joins the end. That leaves two alerts, 9.9 and
// 9.8, and two switches, 8.1 and 7.4.
TEST_F(InterAppTest, CommandsSentWhileAnAlertIsOpenWaitForItInOrderAndNeverNest) {
  const auto looping = std::make_shared<LoopingAlertPresenter>();
  // Takes the place of the fixture's recording presenter for this test, so the fixture's own alert
  // list stays unused here.
  const ActiveAlertPresenter::Override installed{looping};
  InterApp handler([] { return available; });
  handler.markReady();
  looping->whileOpen = [&] {
    for (int round = 0; round < 200; ++round) {
      handler.handle({"corvane://switch/php/9.9"});  // the open alert's own command
      handler.handle({"corvane://switch/php/9.8"});
      handler.handle({"corvane://switch/php/8.1"});
    }
    // A second missing version behind the one that waits would be one more alert after it.
    handler.handle({"corvane://switch/php/9.7"});
  };
  // A command that comes between the alert's end and the run of those that waited goes last.
  looping->whenClosing = [&] {
    Jobs::onMainThread([&] {
      handler.handle({"corvane://switch/php/9.6"});
      handler.handle({"corvane://switch/php/7.4"});
    });
  };
  CapturedLog log;
  send(handler, {"corvane://switch/php/9.9"});
  ASSERT_TRUE(drainMainThread());

  EXPECT_EQ(looping->deepest, 1);
  EXPECT_EQ(looping->subtitles, (QStringList{unavailable("9.9"), unavailable("9.8")}));
  EXPECT_EQ(menu->calls(), (QStringList{"switchIfAvailable 8.1", "switchIfAvailable 7.4"}));
  // One line stands for the whole burst of dropped switches; logging each would let a sender fill
  // the log.
  EXPECT_EQ(log.qText(),
            "A corvane:// switch to a PHP version that is not installed already "
            "waits to say so; further ones are dropped until it has run.\n");

  // Once every alert is answered, a command runs at once again, and the same alert may come back.
  send(handler, {"corvane://list"});
  EXPECT_EQ(windows->calls(), QStringList{"domainList"});
  send(handler, {"corvane://switch/php/9.9"});
  // The third entry is 9.9 again, after 9.9 and 9.8: a request counts as a repeat only while an
  // equal one is open or waiting.
  EXPECT_EQ(looping->subtitles.size(), 3);
}

// A script that sends thousands of commands while an alert is open: what waits is what the first
// URL of each batch asks for, once, and only as many requests as the queue holds.
TEST_F(InterAppTest, BehindAnOpenAlertEachRequestWaitsOnceAndTheQueueIsBounded) {
  const auto looping = std::make_shared<LoopingAlertPresenter>();
  const ActiveAlertPresenter::Override installed{looping};
  InterApp handler([] { return available; });
  handler.markReady();
  looping->whileOpen = [&] {
    // Each round sends five batches, 20000 in all, yet only four requests may come of them: one
    // window, two menu calls and one further alert. Repeats are judged by what a URL leads to, not
    // by its text, since the number makes each text different.
    for (int round = 0; round < 4000; ++round) {
      const QString n = QString::number(round);
      // Distinct URLs, and batches of more, that ask for the same few things.
      handler.handle(QStringList{"corvane://list/" + n, "corvane://phpinfo/" + n});
      // The digits come straight after "nginx", and the prefix match still finds the restart
      // command.
      handler.handle(QStringList{"corvane://services/restart/nginx" + n});
      // In round 3 this is "switch/php/3/8.1", whose last piece is 8.1, so each round asks for the
      // same switch.
      handler.handle(QStringList{"corvane://switch/php/" + n + "/8.1"});
      // Round 0 asks for 9.0, which takes the one place for a missing version. The later 9.1, 9.2
      // and so on are dropped.
      handler.handle(QStringList{"corvane://switch/php/9." + n});
      handler.handle(QStringList{"corvane://unknown/" + n});
    }
  };
  send(handler, {"corvane://switch/php/5.6"});
  ASSERT_TRUE(drainMainThread());
  EXPECT_EQ(windows->calls(), QStringList{"domainList"});
  EXPECT_EQ(menu->calls(), (QStringList{"restartNginx", "switchIfAvailable 8.1"}));
  EXPECT_EQ(looping->subtitles, (QStringList{unavailable("5.6"), unavailable("9.0")}));

  // Before the start-up is ready nothing is dropped as a repeat, but the queue has its bound.
  InterApp starting([] { return available; });
  // Created only now, so that lines logged by the first handler's flood do not mix with those of
  // this one.
  CapturedLog log;
  // Sends 50 more than the queue holds. The commands are equal, so their count shows that the
  // bound alone limits them before markReady().
  for (qsizetype sent = 0; sent < InterApp::longestQueue + 50; ++sent) {
    starting.handle({"corvane://phpinfo"});
  }
  starting.markReady();
  ASSERT_TRUE(drainMainThread());
  // The menu recorder is shared with the first handler, but phpinfo stood second in its batches
  // and never ran, so this count starts from zero.
  EXPECT_EQ(menu->calls().count("openPhpInfo"), InterApp::longestQueue);
  EXPECT_EQ(log.qText(), QStringLiteral("[W] %1 corvane:// commands wait already; further ones are "
                                        "dropped until the waiting ones have run.\n")
                             .arg(InterApp::longestQueue));
  // Once the queue has run, it takes requests again.
  send(starting, {"corvane://phpinfo"});
  EXPECT_EQ(menu->calls().count("openPhpInfo"), InterApp::longestQueue + 1);
}

}  // namespace
