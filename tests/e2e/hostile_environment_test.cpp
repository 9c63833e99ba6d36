#include "corvane_process.h"
#include "end_to_end_test.h"
#include "virtual_display.h"

#include "app/instance/url_batch_message.h"
#ifdef CORVANE_E2E_WITH_UI
#include "menu/actions/php_info_page.h"
#endif
#include "support/scoped_environment_variable.h"
#include "support/silent_x_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QString ready = QStringLiteral("Corvane is ready to serve!");
const QString noDisplay = QStringLiteral("no display: Corvane needs a graphical session");
// An address of our scheme that names no command: the running instance takes it and starts no
// work, so it can be asked to end at once.
const QString idleAddress = QStringLiteral("corvane://no-such-command");

// One start of the real executable that is expected to end by itself: its exit status (nothing
// when it did not end, or ended by a signal) and both of its streams.
struct Ended {
  std::optional<int> status;
  QString out;
  QString err;

  bool sanitizerSilent() const {
    return !err.contains(QLatin1String("Sanitizer")) &&
           !err.contains(QLatin1String("runtime error"));
  }
  std::string text() const { return (out + QLatin1Char('\n') + err).toStdString(); }
};

// The sandbox's environment with the changes given: a value sets a variable, nothing removes it.
using Changes = std::vector<std::pair<QString, std::optional<QString>>>;

Ended runToEnd(const Changes& changes, const QStringList& arguments, const QString& folder,
               bool asNobody = false) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  for (const auto& [name, value] : changes) {
    if (value) {
      environment.insert(name, *value);
    } else {
      environment.remove(name);
    }
  }
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setWorkingDirectory(folder);
  if (asNobody) {
    process.start(QStandardPaths::findExecutable(QStringLiteral("setpriv")),
                  QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups"), CorvaneProcess::executable()} +
                      arguments);
  } else {
    process.start(CorvaneProcess::executable(), arguments);
  }
  Ended ended;
  if (!process.waitForFinished(20000)) {
    process.kill();
    process.waitForFinished();
  } else if (process.exitStatus() == QProcess::NormalExit) {
    ended.status = process.exitCode();
  }
  ended.out = QString::fromUtf8(process.readAllStandardOutput());
  ended.err = QString::fromUtf8(process.readAllStandardError());
  return ended;
}

// Hands one batch to the running instance over its socket, as a second start does; whether it
// was taken.
bool handOver(const QString& socketPath, const QStringList& urls) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(socketPath);
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  const QByteArray message = UrlBatchMessage::encode(urls);
  QByteArray answer;
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::send(socket, message.constData(), static_cast<size_t>(message.size()), MSG_NOSIGNAL) ==
          message.size() &&
      ::shutdown(socket, SHUT_WR) == 0) {
    char buffer[16];
    ssize_t count = 0;
    while ((count = ::read(socket, buffer, sizeof buffer)) > 0) {
      answer.append(buffer, count);
    }
  }
  ::close(socket);
  return answer == UrlBatchMessage::acknowledgement;
}

QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                QDir::System);
}

// A child process that acts as another local user, 65534, would: the one the folders of another
// user belong to here. Forked from a process with threads, it makes system calls alone.
class OtherUser {
public:
  explicit OtherUser(const std::function<void()>& act) : pid(::fork()) {
    if (pid == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
        ::_exit(2);
      }
      act();
      ::_exit(0);
    }
  }
  ~OtherUser() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;

  // Waits for an act that ends by itself: whether it ended with status 0.
  bool finished() { return reaped(0) && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  // Ends an act that goes on until stopped: whether it was still going on until then.
  bool stopped() {
    ::kill(pid, SIGTERM);
    return reaped(0) && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
  }

private:
  bool reaped(int options) {
    const bool ended = pid > 0 && ::waitpid(pid, &status, options) == pid;
    pid = -1;
    return ended;
  }

  pid_t pid;
  int status = 0;
};

class HostileEnvironmentTest : public EndToEndTest {
protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    ASSERT_TRUE(startFolder.isValid());
    ::chmod(QFile::encodeName(startFolder.path()).constData(), 0777);
    // A start with a relative HOME would make it here; the fixture's end returns from it.
    ASSERT_TRUE(QDir::setCurrent(startFolder.path()));
    rootConfigExisted = QFile::exists(QStringLiteral("/.config/corvane"));
  }

  void TearDown() override {
    if (!IsSkipped()) {
      EXPECT_EQ(entriesOf(startFolder.path()), QStringList()) << "written into the working folder";
      if (!rootConfigExisted) {
        EXPECT_FALSE(QFile::exists(QStringLiteral("/.config/corvane"))) << "written into /";
      }
      EXPECT_TRUE(FakeHomebrew::waitForChildrenToEnd(std::chrono::seconds(20)));
    }
    EndToEndTest::TearDown();
  }

  QString home() const { return FakeHomebrew::home(); }
  QString instanceSocket() const {
    return home() + QStringLiteral("/.cache/corvane/instance.socket");
  }

  // Ended in time and by itself, not by a crash.
  // The prefix and the home laid out anew, with the default pools already repaired: an instance
  // asked to end while it repairs one would leave PHP unlinked for the next start.
  static void layOutAnew() {
    FakeHomebrew::reset();
    for (const auto& version : FakeHomebrew::versions()) {
      const QString pool =
          FakeHomebrew::etcPath(version.majorMinor) + QStringLiteral("/php-fpm.d/");
      QFile::rename(pool + QStringLiteral("www.conf"),
                    pool + QStringLiteral("www.conf.disabled-by-corvane"));
    }
  }

  // A running instance, offscreen, and a second start that hands it a URL and ends with 0.
  void expectOneInstanceWithTheSocketUnderTheHome() {
    layOutAnew();
    CorvaneProcess primary;
    ASSERT_TRUE(primary.waitForLine(ready))
        << primary.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(instanceSocket()));
    const Ended second = runToEnd({}, {idleAddress}, startFolder.path());
    EXPECT_EQ(second.status, 0) << second.text();
    EXPECT_TRUE(second.sanitizerSilent()) << second.text();
    EXPECT_TRUE(primary.running());
    EXPECT_EQ(primary.terminate(), 0);
  }

  // A folder under the sandbox's /tmp that belongs to another user.
  QString foreignFolder(const QString& name, mode_t mode) {
    const QString path = QStringLiteral("/tmp/") + name;
    EXPECT_TRUE(QDir().mkpath(path));
    const QByteArray bytes = QFile::encodeName(path);
    EXPECT_EQ(::chown(bytes.constData(), 65534, 65534), 0);
    ::chmod(bytes.constData(), mode);
    return path;
  }

  QTemporaryDir startFolder{QStringLiteral("/tmp/start-XXXXXX")};
  bool rootConfigExisted = false;
};

TEST_F(HostileEnvironmentTest, WithoutADisplayTheStartEndsWithOneLineAndStatusOne) {
  QTemporaryDir runtime(QStringLiteral("/tmp/runtime-XXXXXX"));
  ASSERT_TRUE(runtime.isValid());
  const struct {
    const char* name;
    Changes changes;
  } cases[] = {
      {"no display named", {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"QT_QPA_PLATFORM", {}}}},
      {"an X display with no server",
       {{"DISPLAY", ":5299"}, {"WAYLAND_DISPLAY", {}}, {"QT_QPA_PLATFORM", {}}}},
      {"X11 asked for, no display",
       {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"QT_QPA_PLATFORM", "xcb"}}},
      {"Wayland with no compositor",
       {{"DISPLAY", {}},
        {"WAYLAND_DISPLAY", "wayland-9"},
        {"XDG_RUNTIME_DIR", runtime.path()},
        {"QT_QPA_PLATFORM", "wayland"}}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const Ended start = runToEnd(each.changes, {}, startFolder.path());
    EXPECT_EQ(start.status, 1) << start.text();
    EXPECT_EQ(start.err, noDisplay + QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.config/corvane")));
  }

  // Handing URLs to a running instance needs no display.
  const ScopedEnvironmentVariable runtimeUnset("XDG_RUNTIME_DIR");
  layOutAnew();
  CorvaneProcess primary;
  ASSERT_TRUE(primary.waitForLine(ready)) << primary.lines().join(QLatin1Char('\n')).toStdString();
  const Ended second = runToEnd({{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"QT_QPA_PLATFORM", {}}},
                                {idleAddress}, startFolder.path());
  EXPECT_EQ(second.status, 0) << second.text();
  EXPECT_TRUE(second.sanitizerSilent()) << second.text();
  EXPECT_EQ(primary.terminate(), 0);
}

// Qt aborts where its platform cannot start; the check before it ends the start with one line.
TEST_F(HostileEnvironmentTest, APlatformQtCannotStartEndsTheStartWithOneLineAndStatusOne) {
  int silentNumber = 5320;
  std::unique_ptr<SilentXServer> silent;
  for (; silentNumber < 5400; ++silentNumber) {
    silent = std::make_unique<SilentXServer>(silentNumber);
    if (silent->listening) {
      break;
    }
  }
  ASSERT_TRUE(silent->listening);
  const QString unusable = QStringLiteral(
      "no usable platform: Corvane cannot start on \"%1\" "
      "(xcb, wayland, offscreen or minimal, with its Qt plugin "
      "installed)");
  const Changes noDisplayAtAll{{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}};
  const auto with = [&noDisplayAtAll](const char* platform) {
    Changes changes = noDisplayAtAll;
    changes.emplace_back("QT_QPA_PLATFORM", QString::fromLatin1(platform));
    return changes;
  };
  const struct {
    const char* name;
    Changes changes;
    QStringList arguments;
    QString line;
  } cases[] = {
      {"X11 in capitals, no display", with("XCB"), {}, noDisplay},
      {"X11 in capitals by Qt's option",
       with("offscreen"),
       {QStringLiteral("-platform"), QStringLiteral("Xcb")},
       noDisplay},
      {"an X server that never answers",
       {{"DISPLAY", QStringLiteral(":%1").arg(silentNumber)},
        {"WAYLAND_DISPLAY", {}},
        {"QT_QPA_PLATFORM", {}}},
       {},
       noDisplay},
      {"an unknown platform", with("bogus"), {}, unusable.arg(QStringLiteral("bogus"))},
      {"an unknown platform by Qt's option",
       with("offscreen"),
       {QStringLiteral("--platform"), QStringLiteral("bogus")},
       unusable.arg(QStringLiteral("bogus"))},
      {"a framebuffer", with("linuxfb"), {}, unusable.arg(QStringLiteral("linuxfb"))},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const Ended start = runToEnd(each.changes, each.arguments, startFolder.path());
    EXPECT_EQ(start.status, 1) << start.text();
    EXPECT_EQ(start.err, each.line + QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.config/corvane")));
  }
}

TEST_F(HostileEnvironmentTest, ARuntimeFolderThatIsNotOursAloneIsNotUsed) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "a folder of another user needs root";
  }
  QTemporaryDir own(QStringLiteral("/tmp/own-XXXXXX"));
  ASSERT_TRUE(own.isValid());
  const QString sticky = QStringLiteral("/tmp/shared-runtime");
  ASSERT_TRUE(QDir().mkpath(sticky));
  ::chmod(QFile::encodeName(sticky).constData(), 01777);
  const QString link = own.filePath(QStringLiteral("link"));
  const QString foreign = foreignFolder(QStringLiteral("foreign-runtime"), 0700);
  ASSERT_EQ(::symlink(QFile::encodeName(foreign).constData(), QFile::encodeName(link).constData()),
            0);
  const struct {
    const char* name;
    QString folder;
    QString looked;  // where nothing of ours may turn up
  } cases[] = {
      {"another user's private folder", foreign, foreign},
      {"another user's folder open to all", foreignFolder(QStringLiteral("open-runtime"), 0777),
       QStringLiteral("/tmp/open-runtime")},
      {"a shared sticky folder", sticky, sticky},
      {"a link to another user's folder", link, foreign},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", QFile::encodeName(each.folder));
    expectOneInstanceWithTheSocketUnderTheHome();
    EXPECT_EQ(entriesOf(each.looked), QStringList());
  }
}

TEST_F(HostileEnvironmentTest, WithoutARuntimeFolderAPlantedTmpFolderIsNeverUsed) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "a folder of another user needs root";
  }
  const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR");
  const QString planted = QStringLiteral("/tmp/corvane-%1").arg(geteuid());
  const QString target = foreignFolder(QStringLiteral("planted-target"), 0777);
  for (const bool asLink : {false, true}) {
    SCOPED_TRACE(asLink ? "a link" : "a folder of another user");
    QDir(planted).removeRecursively();
    QFile::remove(planted);
    if (asLink) {
      ASSERT_EQ(
          ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(planted).constData()),
          0);
    } else {
      foreignFolder(planted.mid(5), 0777);
    }
    expectOneInstanceWithTheSocketUnderTheHome();
    EXPECT_EQ(entriesOf(target), QStringList());
    EXPECT_EQ(entriesOf(planted), QStringList());
  }
}

TEST_F(HostileEnvironmentTest, WithoutAPrivateFolderUnderTheHomeTheStartIsRefused) {
  const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR");
  const QString folder = home() + QStringLiteral("/.cache/corvane");
  const QString elsewhere = QStringLiteral("/tmp/elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const struct {
    const char* name;
    std::function<void()> plant;
  } cases[] = {
      {"open to others",
       [&] {
         QDir().mkpath(folder);
         ::chmod(QFile::encodeName(folder).constData(), 0755);
       }},
      {"a link",
       [&] {
         QDir().mkpath(home() + QStringLiteral("/.cache"));
         ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(folder).constData());
       }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    QFile::remove(folder);
    QDir(folder).removeRecursively();
    each.plant();
    const Ended start = runToEnd({}, {}, startFolder.path());
    EXPECT_EQ(start.status, 1) << start.text();
    EXPECT_TRUE(start.sanitizerSilent()) << start.text();
    EXPECT_TRUE(start.out.contains(
        QStringLiteral("[E] Corvane does not start without a private folder for its instance "
                       "socket (%1).")
            .arg(folder)))
        << start.text();
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.config/corvane")));
    EXPECT_EQ(entriesOf(elsewhere), QStringList());
  }
}

// An instance folder below a folder another user may change would let that user move it aside:
// every later start would become a running instance of its own. The start is refused instead, and
// nothing of ours turns up in the other user's folders; the other user, left to act, finds nothing
// to move, and a second start is refused just as well.
TEST_F(HostileEnvironmentTest, AnInstanceFolderOnAWayAnotherUserCanChangeIsRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "a folder of another user needs root";
  }
  const QString cache = home() + QStringLiteral("/.cache");
  const QString underHome = cache + QStringLiteral("/corvane");
  const struct {
    const char* name;
    std::function<void()> plant;
    std::optional<QString> runtime;  // XDG_RUNTIME_DIR, or unset
    QString folder;                  // the instance folder the refusal names
    QString theirs;                  // the other user's folder, where nothing of ours may be
  } cases[] = {
      {"~/.cache a link to a folder of another user",
       [&] {
         ::symlink(
             QFile::encodeName(foreignFolder(QStringLiteral("their-cache"), 0755)).constData(),
             QFile::encodeName(cache).constData());
       },
       std::nullopt, underHome, QStringLiteral("/tmp/their-cache")},
      {"~/.cache a folder of another user",
       [&] {
         QDir().mkpath(cache);
         ::chown(QFile::encodeName(cache).constData(), 65534, 65534);
       },
       std::nullopt, underHome, cache},
      {"XDG_RUNTIME_DIR a private folder of ours in a folder of another user",
       [&] {
         const QString run = foreignFolder(QStringLiteral("their-run"), 0755) + "/run";
         QDir().mkpath(run);
         ::chmod(QFile::encodeName(run).constData(), 0700);
       },
       QStringLiteral("/tmp/their-run/run"), QStringLiteral("/tmp/their-run/run/corvane"),
       QStringLiteral("/tmp/their-run/run")},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    layOutAnew();
    QFile::remove(cache);
    QDir(cache).removeRecursively();
    each.plant();
    const ScopedEnvironmentVariable runtime(
        "XDG_RUNTIME_DIR",
        each.runtime ? std::optional<QByteArray>(QFile::encodeName(*each.runtime)) : std::nullopt);
    const QString refusal =
        QStringLiteral(
            "[E] Corvane does not start without a private folder for its instance socket (%1).")
            .arg(each.folder);
    const Ended first = runToEnd({}, {}, startFolder.path());
    EXPECT_EQ(first.status, 1) << first.text();
    EXPECT_TRUE(first.sanitizerSilent()) << first.text();
    EXPECT_TRUE(first.out.contains(refusal)) << first.text();
    EXPECT_EQ(entriesOf(each.theirs), QStringList());

    const QByteArray folder = QFile::encodeName(each.folder);
    const QByteArray aside = folder + ".aside";
    OtherUser mover([&] { ::rename(folder.constData(), aside.constData()); });
    EXPECT_TRUE(mover.finished());
    const Ended second = runToEnd({}, {idleAddress}, startFolder.path());
    EXPECT_EQ(second.status, 1) << second.text();
    EXPECT_TRUE(second.out.contains(refusal)) << second.text();
    EXPECT_EQ(entriesOf(each.theirs), QStringList());
    QFile::remove(cache);
    QDir(cache).removeRecursively();
  }
}

// The other user swaps the runtime folder for a link to a folder of theirs and back, over and over,
// while Corvane starts: whichever it meets, it never follows the link into their folder. (The
// folder under the home is kept open to others, so that a start that falls back to it is refused
// too and every start ends by itself.)
TEST_F(HostileEnvironmentTest, ARuntimeFolderSwappedForALinkMeanwhileIsNeverFollowed) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "a folder of another user needs root";
  }
  layOutAnew();
  const QString underHome = home() + QStringLiteral("/.cache/corvane");
  ASSERT_TRUE(QDir().mkpath(underHome));
  ::chmod(QFile::encodeName(underHome).constData(), 0755);
  const QString parent = foreignFolder(QStringLiteral("swap-parent"), 0755);
  const QString target = foreignFolder(QStringLiteral("swap-target"), 0777);
  const QString run = parent + QStringLiteral("/run");
  ASSERT_TRUE(QDir().mkpath(run));
  ::chmod(QFile::encodeName(run).constData(), 0700);
  const QByteArray runBytes = QFile::encodeName(run);
  const QByteArray realBytes = runBytes + ".real";
  const QByteArray targetBytes = QFile::encodeName(target);
  OtherUser swapper([&] {
    timespec start{};
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    do {
      ::rename(runBytes.constData(), realBytes.constData());
      ::symlink(targetBytes.constData(), runBytes.constData());
      ::unlink(runBytes.constData());
      ::rename(realBytes.constData(), runBytes.constData());
      ::clock_gettime(CLOCK_MONOTONIC, &now);
    } while (now.tv_sec - start.tv_sec < 120);  // stops by itself, should nobody stop it
  });
  const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", runBytes);
  for (int start = 0; start < 20; ++start) {
    SCOPED_TRACE(start);
    const Ended ended = runToEnd({}, {}, startFolder.path());
    EXPECT_EQ(ended.status, 1) << ended.text();
    EXPECT_TRUE(ended.sanitizerSilent()) << ended.text();
    ASSERT_EQ(entriesOf(target), QStringList());
  }
  EXPECT_TRUE(swapper.stopped());
}

#ifdef CORVANE_E2E_WITH_UI
// A temp folder that another user may write in, without the sticky bit, would let that user move
// the phpinfo page's folder aside and put a link to a folder of ours in its place, for the next
// page's clean-up to empty: no page is made there. In a sticky one, as /tmp is, they can move
// nothing of ours, and the clean-up removes the old page.
TEST_F(HostileEnvironmentTest, ThePhpinfoPagesCleanUpNeverReachesTheUsersOwnFiles) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "a folder of another user needs root";
  }
  layOutAnew();
  const QString precious = home() + QStringLiteral("/Code/precious");
  ASSERT_TRUE(QDir().mkpath(precious));
  const QStringList files{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                          QStringLiteral("c.txt")};
  for (const QString& name : files) {
    QFile file(precious + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mine");
  }
  const QString sticky = QStringLiteral("/tmp/shared-temp");
  ASSERT_TRUE(QDir().mkpath(sticky));
  ::chmod(QFile::encodeName(sticky).constData(), 01777);
  const struct {
    const char* name;
    QString temp;
    bool made;
  } cases[] = {
      {"a folder of another user open to all", foreignFolder(QStringLiteral("their-temp"), 0777),
       false},
      {"a shared sticky folder", sticky, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const std::optional<QString> first = PhpInfoPage::create(each.temp);
    EXPECT_EQ(first.has_value(), each.made);
    std::vector<std::pair<QByteArray, QByteArray>> swaps;
    for (const QString& name : entriesOf(each.temp)) {
      const QByteArray path = QFile::encodeName(each.temp + QLatin1Char('/') + name);
      swaps.emplace_back(path, path + ".aside");
    }
    const QByteArray preciousBytes = QFile::encodeName(precious);
    OtherUser swapper([&] {
      for (const auto& [path, aside] : swaps) {
        if (::rename(path.constData(), aside.constData()) == 0) {
          ::symlink(preciousBytes.constData(), path.constData());
        }
      }
    });
    EXPECT_TRUE(swapper.finished());
    const std::optional<QString> second = PhpInfoPage::create(each.temp);
    EXPECT_EQ(second.has_value(), each.made);
    EXPECT_EQ(entriesOf(precious), files);
    if (first) {
      EXPECT_FALSE(QFileInfo::exists(QFileInfo(*first).absolutePath())) << "the old page is gone";
    } else {
      EXPECT_EQ(entriesOf(each.temp), QStringList()) << "nothing of ours where others can move it";
    }
  }
}
#endif

// Each command to switch to a version that is not installed raises the "not available" alert. A
// script that sends it thousands of times while the alert is open must neither crash the instance
// nor pile alerts on it; on a virtual display, where a test can answer the alert as a user would.
TEST_F(HostileEnvironmentTest, AFloodOfCommandsWhileAnAlertIsOpenRaisesItOnce) {
  if (const auto reason = VirtualDisplay::unavailableReason(false)) {
    GTEST_SKIP() << "No virtual display: " << reason->toStdString();
  }
  VirtualDisplay display;
  ASSERT_TRUE(display.started()) << "Xvfb did not start";
  const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR");
  const ScopedEnvironmentVariable leaks("LSAN_OPTIONS", VirtualDisplay::leakOptionsOnADisplay());
  layOutAnew();
  auto primary = std::make_unique<CorvaneProcess>(display.name());
  ASSERT_TRUE(primary->waitForLine(ready))
      << primary->lines().join(QLatin1Char('\n')).toStdString();
  const QStringList before = display.windowsOf(primary->pid());
  const QStringList unavailable{QStringLiteral("corvane://switch/php/9.9")};
  ASSERT_TRUE(handOver(instanceSocket(), unavailable));
  const auto alert = display.waitForNewWindow(primary->pid(), before);
  ASSERT_TRUE(alert) << "no alert appeared";

  int taken = 0;
  for (int index = 0; index < 3000; ++index) {
    taken += handOver(instanceSocket(), unavailable) ? 1 : 0;
  }
  EXPECT_EQ(taken, 3000);
  ASSERT_TRUE(primary->running());
  EXPECT_EQ(display.windowsOf(primary->pid()), before + QStringList{*alert});

  EXPECT_TRUE(display.pressKeys(*alert, {QStringLiteral("Return")}));
  // The next command is served once the alert is answered.
  const Ended later = runToEnd({}, {idleAddress}, startFolder.path());
  EXPECT_EQ(later.status, 0) << later.text();
  EXPECT_EQ(primary->terminate(), 0);
  primary.reset();
}

// The values of HOME that name no home folder.
const std::vector<std::optional<QString>> unusableHomes = {
    std::nullopt, QString(), QStringLiteral("relative-home"), QStringLiteral("/missing-home")};

TEST_F(HostileEnvironmentTest, AnUnusableHomeIsReplacedByTheAccountsHome) {
  const passwd* account = getpwuid(geteuid());
  ASSERT_NE(account, nullptr);
  const QByteArray accountHome(account->pw_dir);
  // The account's home shows the sandbox's home, for this process and its children alone.
  if (::mount(QFile::encodeName(home()).constData(), accountHome.constData(), nullptr, MS_BIND,
              nullptr) != 0) {
    GTEST_SKIP() << "the account's home folder cannot be covered here";
  }
  const QString config = home() + QStringLiteral("/.config/corvane");
  for (const auto& value : unusableHomes) {
    SCOPED_TRACE(value ? value->toStdString() : "unset");
    QDir(config).removeRecursively();
    const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR");
    const ScopedEnvironmentVariable unusable(
        "HOME", value ? std::optional<QByteArray>(value->toUtf8()) : std::nullopt);
    {
      layOutAnew();
      CorvaneProcess corvane;
      EXPECT_TRUE(corvane.waitForLine(ready))
          << corvane.lines().join(QLatin1Char('\n')).toStdString();
      EXPECT_EQ(corvane.terminate(), 0);
    }
    EXPECT_TRUE(QFile::exists(config)) << "its settings live in the account's home";
  }
  ::umount2(accountHome.constData(), MNT_DETACH);
}

TEST_F(HostileEnvironmentTest, WithoutAnyHomeTheStartEndsBeforeAnythingIsWritten) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() ||
      nobody == nullptr || QFile::exists(QFile::decodeName(nobody->pw_dir))) {
    GTEST_SKIP() << "needs root, setpriv and a user \"nobody\" whose home does not exist";
  }
  for (const auto& value : unusableHomes) {
    SCOPED_TRACE(value ? value->toStdString() : "unset");
    const Ended start =
        runToEnd({{"HOME", value}, {"XDG_RUNTIME_DIR", {}}}, {}, startFolder.path(), true);
    EXPECT_EQ(start.status, 1) << start.text();
    EXPECT_TRUE(start.err.startsWith(QStringLiteral("no home: "))) << start.text();
    EXPECT_TRUE(start.sanitizerSilent()) << start.text();
    EXPECT_FALSE(QFile::exists(QFile::decodeName(nobody->pw_dir)));
  }
}

}  // namespace
