// A quit at any moment leaves the user's set-up whole: the real corvane, in the sandbox with a
// slowed Homebrew, gets SIGTERM or SIGINT at a random moment of its start-up (the repair of the
// default PHP-FPM pools included) or of a version switch sent as a corvane: address. Each run
// then checks that it ended by itself with status 0, that the prefix has exactly one PHP linked
// (the one before or the one asked for) and that the next start finds `/usr/local/bin/php`.
//
// The moments are drawn from a seed, printed with every run; CORVANE_QUIT_SEED=N draws the same
// ones again.

#include "corvane_process.h"
#include "default_pools.h"
#include "demonstration.h"
#include "end_to_end_test.h"
#include "virtual_display.h"

#include "support/scoped_environment_variable.h"
#include "support/startup_check_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace {

using std::chrono::milliseconds;

const QString ready = QStringLiteral("Corvane is ready to serve!");
// Every Homebrew and Valet call of the fake takes this much longer.
const char* const fakeDelay = "0.15";
// Well beyond what the slowed switch takes; the quit's own wait for a relink is longer still.
constexpr milliseconds endBound{30000};

enum class Moment { startUp, urlSwitch, preset };

struct QuitRun {
  Moment moment;
  int signal;
  int index;
};

void PrintTo(const QuitRun& run, std::ostream* os) {
  *os << (run.moment == Moment::startUp     ? "StartUp"
          : run.moment == Moment::urlSwitch ? "UrlSwitch"
                                            : "Preset")
      << (run.signal == SIGTERM ? "Term" : "Int") << run.index;
}

unsigned seed() {
  static const unsigned chosen = [] {
    const QByteArray given = qgetenv("CORVANE_QUIT_SEED");
    return given.isEmpty() ? std::random_device()() : given.toUInt();
  }();
  return chosen;
}

// The lines after which a signal may come, in the order the program logs them, and how long
// after the line it comes, at most.
struct Milestones {
  QStringList lines;
  int maximumDelay;
};

Milestones startUpMilestones() {
  const QStringList& checks = startupCheckNames();
  return {
      {QStringLiteral("[ARCH] The user is running Corvane with the architecture: x86_64"),
       QStringLiteral("[OK] ") + checks[3], QStringLiteral("[OK] ") + checks[10],
       QStringLiteral("Corvane has determined the application has successfully passed all checks."),
       QStringLiteral("Setting up watchers..."),
       QStringLiteral("A default `www.conf` file was found in the php-fpm.d directory for "
                      "PHP 8.2."),
       QStringLiteral("Success: A default `www.conf` file was disabled for PHP 8.2."), ready},
      600};
}

Milestones switchMilestones() {
  return {{QStringLiteral("Switching to 8.1, unlinking all versions..."),
           QStringLiteral("Linking the new version 8.1!"),
           QStringLiteral("php@8.1 is the primary formula, linking and starting services..."),
           QStringLiteral("Restarting nginx, just to be sure!")},
          400};
}

Milestones presetMilestones() {
  return {{QStringLiteral("Switching to 7.4, unlinking all versions..."),
           QStringLiteral("Linking the new version 7.4!"),
           QStringLiteral("php@7.4 is the primary formula, linking and starting services..."),
           QStringLiteral("Restarting nginx, just to be sure!")},
          400};
}

// The PHP formulae the prefix has linked, as Homebrew records them, and the versions the links
// in bin/ lead into.
std::set<QString> linkedFormulae() {
  std::set<QString> formulae;
  const QDir linked(FakeHomebrew::prefix() + QStringLiteral("/var/homebrew/linked"));
  for (const QString& name :
       linked.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    if (name.startsWith(QLatin1String("php"))) {
      formulae.insert(name);
    }
  }
  return formulae;
}

std::set<QString> versionsLinkedInBin() {
  std::set<QString> found;
  for (const char* tool : {"php", "php-config", "php-cgi"}) {
    const QString link = FakeHomebrew::prefix() + QStringLiteral("/bin/") + QLatin1String(tool);
    const QString target = QFileInfo(link).canonicalFilePath();
    QString version = QStringLiteral("(none)");
    for (const auto& candidate : FakeHomebrew::versions()) {
      if (!target.isEmpty() &&
          target.startsWith(FakeHomebrew::kegPath(candidate.majorMinor) + QLatin1Char('/'))) {
        version = candidate.majorMinor;
      }
    }
    found.insert(version);
  }
  return found;
}

class QuitFixture : public EndToEndTest {
protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    qputenv("CORVANE_FAKE_DELAY", fakeDelay);
  }

  void TearDown() override {
    qunsetenv("CORVANE_FAKE_DELAY");
    if (!IsSkipped()) {
      EXPECT_TRUE(FakeHomebrew::waitForChildrenToEnd(std::chrono::seconds(20)))
          << "processes of the application still ran after it ended";
    }
    EndToEndTest::TearDown();
  }

  // Waits for the drawn line (or for the program to end), then for the drawn part of the delay.
  void waitForDrawnMoment(CorvaneProcess& corvane, const Milestones& milestones,
                          std::mt19937& draw) {
    std::uniform_int_distribution<qsizetype> line(0, milestones.lines.size() - 1);
    std::uniform_int_distribution<int> delay(0, milestones.maximumDelay);
    const QString after = milestones.lines[line(draw)];
    const int extra = delay(draw);
    RecordProperty("moment", (after + QStringLiteral(" + %1 ms").arg(extra)).toStdString());
    EXPECT_TRUE(corvane.waitForLine(after, std::chrono::seconds(60)))
        << "never reached: " << after.toStdString();
    QThread::msleep(static_cast<unsigned long>(extra));
  }

  void expectOneLinkedPhp(const std::set<QString>& acceptable);
  void expectTheNextStartFindsPhp();
};

class QuitEndToEndTest : public QuitFixture, public testing::WithParamInterface<QuitRun> {};

TEST_P(QuitEndToEndTest, EndsWithStatusZeroAndOneLinkedPhpWhateverTheMoment) {
  const QuitRun run = GetParam();
  const unsigned runSeed = seed() + static_cast<unsigned>(run.index);
  SCOPED_TRACE("seed " + std::to_string(seed()) + " (CORVANE_QUIT_SEED reruns it)");
  RecordProperty("seed", std::to_string(seed()));
  std::mt19937 draw(runSeed);
  const QString before = FakeHomebrew::initiallyLinkedVersion();
  std::set<QString> acceptable{before};

  if (run.moment == Moment::urlSwitch) {
    moveDefaultPoolsAside();
  }
  CorvaneProcess corvane;
  if (run.moment == Moment::startUp) {
    waitForDrawnMoment(corvane, startUpMilestones(), draw);
  } else {
    ASSERT_TRUE(corvane.waitForLine(ready))
        << corvane.lines().join(QLatin1Char('\n')).toStdString();
    acceptable.insert(QStringLiteral("8.1"));
    CorvaneProcess second(QString(), {QStringLiteral("corvane://switch/php/8.1")});
    EXPECT_TRUE(second.endedCleanly(second.waitForExit()));
    waitForDrawnMoment(corvane, switchMilestones(), draw);
  }

  EXPECT_TRUE(corvane.endedCleanly(corvane.endWith(run.signal, endBound)));
  expectOneLinkedPhp(acceptable);
  expectTheNextStartFindsPhp();
}

void QuitFixture::expectOneLinkedPhp(const std::set<QString>& acceptable) {
  const std::set<QString> formulae = linkedFormulae();
  EXPECT_EQ(formulae.size(), 1u)
      << "linked: "
      << QStringList(formulae.begin(), formulae.end()).join(QLatin1Char(' ')).toStdString();
  const std::set<QString> inBin = versionsLinkedInBin();
  ASSERT_EQ(inBin.size(), 1u) << "bin/ leads into several versions, or none";
  EXPECT_TRUE(acceptable.count(*inBin.begin()) == 1) << "linked: " << inBin.begin()->toStdString();
}

void QuitFixture::expectTheNextStartFindsPhp() {
  qunsetenv("CORVANE_FAKE_DELAY");
  CorvaneProcess next;
  const QString secondCheck = QStringLiteral("[OK] ") + startupCheckNames()[1];
  EXPECT_TRUE(next.waitForLine(secondCheck)) << next.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(next.quits(SIGTERM));
}

std::vector<QuitRun> runs() {
  std::vector<QuitRun> list;
  int index = 0;
  for (const Moment moment : {Moment::startUp, Moment::urlSwitch}) {
    for (int repeat = 0; repeat < 14; ++repeat) {
      for (const int signal : {SIGTERM, SIGINT}) {
        list.push_back({moment, signal, index++});
      }
    }
  }
  return list;
}

INSTANTIATE_TEST_SUITE_P(DrawnMoments, QuitEndToEndTest, testing::ValuesIn(runs()),
                         [](const testing::TestParamInfo<QuitRun>& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

// The ends that do not come one at a time, at a quiet moment: bursts, signals at the first
// moment, a later start while the quit waits, and a display that goes away.
using AbruptEndTest = QuitFixture;

void sendSignals(const CorvaneProcess& corvane, int count) {
  for (int sent = 0; sent < count; ++sent) {
    ::kill(static_cast<pid_t>(corvane.pid()), SIGTERM);
  }
}

TEST_F(AbruptEndTest, ABurstOfSignalsEndsItOnce) {
  CorvaneProcess corvane;
  ASSERT_TRUE(corvane.waitForLine(ready)) << corvane.lines().join(QLatin1Char('\n')).toStdString();
  sendSignals(corvane, 20000);
  EXPECT_TRUE(corvane.endedCleanly(corvane.waitForExit(endBound)));
}

// The second signal comes while the first one's quit is under way: 5 ms later, or once the work
// in hand has ended and the application is being taken down.
TEST_F(AbruptEndTest, ASecondSignalWhileTheQuitIsUnderWayEndsItOnce) {
  for (const bool afterTheWork : {false, true, false, true}) {
    SCOPED_TRACE(afterTheWork ? "after the work in hand ended" : "5 ms after the first");
    CorvaneProcess corvane;
    ASSERT_TRUE(corvane.waitForLine(ready))
        << corvane.lines().join(QLatin1Char('\n')).toStdString();
    sendSignals(corvane, 1);
    if (afterTheWork) {
      EXPECT_TRUE(
          corvane.waitForLine(QStringLiteral("The work in hand has ended: Corvane quits.")));
    } else {
      QThread::msleep(5);
    }
    sendSignals(corvane, 1);
    EXPECT_TRUE(corvane.endedCleanly(corvane.waitForExit(endBound)));
  }
}

// Whether the process runs a second thread: work has begun. Polled, so that the signal comes as
// close after that moment as the test can manage.
bool waitForASecondThread(const CorvaneProcess& corvane) {
  const QString tasks = QStringLiteral("/proc/%1/task").arg(corvane.pid());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() > 1) {
      return true;
    }
    if (!QFileInfo::exists(tasks)) {
      return false;
    }
  }
  return false;
}

// The first job and the first thread start only once a signal is the orderly quit's. (A signal
// that comes while the dynamic loader still maps the libraries finds no code of the program to
// run: the first moment it can be handled is the first moment the program runs.)
TEST_F(AbruptEndTest, ASignalInTheFirstMillisecondsOfWorkIsTheOrderlyQuitToo) {
  for (const int delay : {0, 5, 10}) {
    SCOPED_TRACE("signal " + std::to_string(delay) + " ms after the second thread started");
    CorvaneProcess corvane;
    ASSERT_TRUE(waitForASecondThread(corvane));
    QThread::msleep(static_cast<unsigned long>(delay));
    sendSignals(corvane, 1);
    EXPECT_TRUE(corvane.endedCleanly(corvane.waitForExit(endBound)));
    EXPECT_TRUE(FakeHomebrew::waitForChildrenToEnd(std::chrono::seconds(20)))
        << "processes of the application still ran after it ended";
  }
}

// A start while the quit waits for a relink is never told that a quitting instance took its
// address: it becomes the next instance and does what it asks, or reports that it could not
// reach one.
TEST_F(AbruptEndTest, ALaterStartDuringTheQuitsWaitIsDoneByTheNextInstanceOrReported) {
  moveDefaultPoolsAside();
  CorvaneProcess corvane;
  ASSERT_TRUE(corvane.waitForLine(ready)) << corvane.lines().join(QLatin1Char('\n')).toStdString();
  CorvaneProcess switching(QString(), {QStringLiteral("corvane://switch/php/8.1")});
  EXPECT_TRUE(switching.endedCleanly(switching.waitForExit()));
  ASSERT_TRUE(corvane.waitForLine(QStringLiteral("Switching to 8.1, unlinking all versions...")));
  sendSignals(corvane, 1);
  ASSERT_TRUE(corvane.waitForLineStartingWith(QStringLiteral("Corvane quits (signal")));

  CorvaneProcess later(QString(), {QStringLiteral("corvane://switch/php/8.0")});
  const bool becameTheNext = later.waitForLine(ready, endBound);
  EXPECT_TRUE(corvane.endedCleanly(corvane.waitForExit(endBound)));
  if (becameTheNext) {
    EXPECT_TRUE(
        later.waitForLine(QStringLiteral("Switching to 8.0, unlinking all versions..."), endBound))
        << later.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(later.waitForLine(QStringLiteral("Restarting nginx, just to be sure!"), endBound));
    EXPECT_TRUE(later.quits(SIGTERM));
    expectOneLinkedPhp({QStringLiteral("8.0")});
  } else {
    EXPECT_TRUE(later.endedCleanly(later.waitForExit(), 1));
    EXPECT_TRUE(
        later.lines().contains(QStringLiteral("[E] Corvane is running, but could not be reached.")))
        << later.lines().join(QLatin1Char('\n')).toStdString();
    expectOneLinkedPhp({QStringLiteral("8.1")});
  }
  EXPECT_FALSE(
      corvane.lines().contains(QStringLiteral("Switching to 8.0, unlinking all versions...")))
      << "the quitting instance took the later start's address";
}

// Qt's X11 platform ends the process with status 1 when the connection breaks; the relink that
// runs finishes first, and nothing is destroyed under it.
TEST_F(AbruptEndTest, ALostDisplayDuringASwitchEndsInOrderWithOnePhpLinked) {
  if (const auto reason = VirtualDisplay::unavailableReason(false)) {
    GTEST_SKIP() << "No virtual display: " << reason->toStdString();
  }
  VirtualDisplay display(false);
  if (!display.started()) {
    GTEST_SKIP() << "Xvfb did not start";
  }
  moveDefaultPoolsAside();
  CorvaneProcess corvane(display.name());
  ASSERT_TRUE(corvane.waitForLine(ready)) << corvane.lines().join(QLatin1Char('\n')).toStdString();
  CorvaneProcess switching(QString(), {QStringLiteral("corvane://switch/php/8.1")});
  EXPECT_TRUE(switching.endedCleanly(switching.waitForExit()));
  ASSERT_TRUE(corvane.waitForLine(QStringLiteral("Switching to 8.1, unlinking all versions...")));
  QThread::msleep(200);
  display.endServer();

  EXPECT_TRUE(corvane.endedCleanly(corvane.waitForExit(endBound), 1));
  EXPECT_TRUE(
      corvane.lines().contains(QStringLiteral("[W] The connection to the display was lost.")))
      << corvane.lines().join(QLatin1Char('\n')).toStdString();
  expectOneLinkedPhp({FakeHomebrew::initiallyLinkedVersion(), QStringLiteral("8.1")});
  expectTheNextStartFindsPhp();
}

// A row action of the domain list ("Remove HTTPS" on a secured site, chosen in its menu) is under
// way when the signal comes: its settle pause still waits on a timer when the quit ends the loop,
// and goes with the window. A sanitizer build reports nothing.
TEST_F(AbruptEndTest, AQuitDuringADomainListRowActionLeavesNothingBehind) {
  if (const auto reason = VirtualDisplay::unavailableReason(false)) {
    GTEST_SKIP() << "No virtual display: " << reason->toStdString();
  }
  VirtualDisplay display(false);
  if (!display.started()) {
    GTEST_SKIP() << "Xvfb did not start";
  }
  const ScopedEnvironmentVariable leaks("LSAN_OPTIONS", VirtualDisplay::leakOptionsOnADisplay());
  FakeHomebrew::reset(Demonstration::layout());
  Demonstration::populate();
  CorvaneProcess corvane(display.name());
  ASSERT_TRUE(corvane.waitForLine(ready)) << corvane.lines().join(QLatin1Char('\n')).toStdString();
  const QStringList before = display.windowsOf(corvane.pid());
  CorvaneProcess opening(QString(), {QStringLiteral("corvane://list")});
  EXPECT_TRUE(opening.endedCleanly(opening.waitForExit()));
  const auto list = display.waitForNewWindow(corvane.pid(), before);
  ASSERT_TRUE(list) << "the domain list did not open";
  // The demonstration's third row is agency.test, a secured site; its menu ends with
  // "Remove HTTPS". The rows come in after the window shows: the click is repeated until the
  // menu opens.
  const QStringList withTheList = before + QStringList{*list};
  std::optional<QString> menu;
  for (int attempt = 0; attempt < 20 && !menu; ++attempt) {
    ASSERT_TRUE(display.clickAt(*list, 200, 150, 3));
    menu = display.waitForNewWindow(corvane.pid(), withTheList, 1000);
  }
  ASSERT_TRUE(menu) << "the row's menu did not open";
  ASSERT_TRUE(display.typeKeys({QStringLiteral("Up"), QStringLiteral("Return")}));
  sendSignals(corvane, 1);

  EXPECT_TRUE(corvane.endedCleanly(corvane.waitForExit(endBound)));
}

// A preset that changes the version, chosen in the status menu on a virtual display with a tray:
// the demonstration's "Legacy projects" switches from 8.2 to 7.4.
class QuitDuringAPresetTest : public QuitEndToEndTest {
protected:
  void SetUp() override {
    QuitEndToEndTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    if (const auto reason = VirtualDisplay::unavailableReason(true)) {
      GTEST_SKIP() << "No virtual display: " << reason->toStdString();
    }
    display = std::make_unique<VirtualDisplay>(true);
    if (!display->started()) {
      GTEST_SKIP() << "Xvfb did not start";
    }
    FakeHomebrew::reset(Demonstration::layout());
    Demonstration::populate();
  }

  void TearDown() override {
    display.reset();
    QuitEndToEndTest::TearDown();
  }

  std::unique_ptr<VirtualDisplay> display;
};

TEST_P(QuitDuringAPresetTest, EndsWithStatusZeroAndOneLinkedPhpWhateverTheMoment) {
  const QuitRun run = GetParam();
  SCOPED_TRACE("seed " + std::to_string(seed()) + " (CORVANE_QUIT_SEED reruns it)");
  RecordProperty("seed", std::to_string(seed()));
  std::mt19937 draw(seed() + static_cast<unsigned>(run.index));
  const QString before = FakeHomebrew::initiallyLinkedVersion();

  CorvaneProcess corvane(display->name());
  ASSERT_TRUE(corvane.waitForLine(ready)) << corvane.lines().join(QLatin1Char('\n')).toStdString();
  const auto icon = display->trayIconOf(corvane.pid());
  ASSERT_TRUE(icon) << "no tray icon";
  QThread::msleep(300);
  ASSERT_TRUE(display->click(*icon));
  QThread::msleep(400);
  // The presets are the sixth entry from the bottom; the second of them changes the version. The
  // submenu opens on its first preset: its heading is no entry the keys stop on.
  ASSERT_TRUE(display->typeKeys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"),
                                 QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"),
                                 QStringLiteral("Right")}));
  QThread::msleep(300);
  ASSERT_TRUE(display->typeKeys({QStringLiteral("Down"), QStringLiteral("Return")}));
  waitForDrawnMoment(corvane, presetMilestones(), draw);

  EXPECT_TRUE(corvane.endedCleanly(corvane.endWith(run.signal, endBound)));
  expectOneLinkedPhp({before, QStringLiteral("7.4")});
  expectTheNextStartFindsPhp();
}

std::vector<QuitRun> presetRuns() {
  std::vector<QuitRun> list;
  for (int repeat = 0; repeat < 4; ++repeat) {
    for (const int signal : {SIGTERM, SIGINT}) {
      list.push_back({Moment::preset, signal, 100 + repeat * 2 + (signal == SIGINT ? 1 : 0)});
    }
  }
  return list;
}

INSTANTIATE_TEST_SUITE_P(DrawnMoments, QuitDuringAPresetTest, testing::ValuesIn(presetRuns()),
                         [](const testing::TestParamInfo<QuitRun>& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

}  // namespace
