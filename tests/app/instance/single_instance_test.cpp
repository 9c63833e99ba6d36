/*
 * Checks that starts sharing one folder agree on a single running instance, and that later starts
 * pass their URLs to it over a local socket. Many tests run real processes: Start launches the
 * probe program, and its printed lines, such as "role", "listening" and "batch", tell what
 * happened inside. Others call SingleInstance in the test process, where its role and log can be
 * read directly. Together they cover which folders are accepted, which messages and peers are
 * turned away, and how the role passes on after a quit or a crash. Process tests wait for the
 * primary to be listening before they contact it.
 */
#include "app/instance/single_instance.h"

#include "support/captured_log.h"
#include "support/scoped_environment_variable.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <future>
#include <memory>
#include <vector>

namespace {

// The macro has to expand to a string literal, since QStringLiteral accepts nothing else. The
// build supplies it.
const QString probe = QStringLiteral(CORVANE_SINGLE_INSTANCE_PROBE);

// One start of the program (the probe stands in for it), read line by line.
class Start {
public:
  explicit Start(
      const QStringList& arguments, const QString& program = probe,
      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    // Both output streams arrive as one sequence, so a log line and a "role" line can be searched
    // for in the same way.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Has to come before start(), because a process takes its environment at launch.
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
  }
  ~Start() {
    process.closeWriteChannel();  // a primary ends when its input closes
    // The result is also false for a process already known to have ended; kill() then has nothing
    // to do. A process that hangs is ended by force, so it cannot outlive its test.
    if (!process.waitForFinished(10000)) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  Start(const Start&) = delete;
  Start& operator=(const Start&) = delete;

  // Waits for a line that starts with `prefix` and gives it back, or nothing after 20 seconds.
  std::optional<QString> lineStartingWith(const QString& prefix) {
    const QDeadlineTimer deadline(20000);
    while (true) {
      // The search starts behind the last match and moves only forward: a match uses up its line
      // and those skipped before it. So a second call for "batch " finds the next batch, and "role
      // " cannot be found again once "listening" has matched. Without a match the position stays
      // put, and the lines remain open to a search for another prefix.
      for (qsizetype index = read; index < lines.size(); ++index) {
        if (lines[index].startsWith(prefix)) {
          read = index + 1;
          return lines[index];
        }
      }
      // The end of the process alone is not enough to give up: complete lines may still be
      // buffered, and they are read first.
      if (deadline.hasExpired() ||
          (process.state() == QProcess::NotRunning && !process.canReadLine())) {
        return std::nullopt;
      }
      // Waits in short slices so that the deadline and the state of the process are looked at
      // again even when nothing is printed.
      process.waitForReadyRead(50);
      while (process.canReadLine()) {
        // Takes off the newline that readLine() keeps. Text without a newline stays in the process
        // buffer.
        lines << QString::fromUtf8(process.readLine()).chopped(1);
      }
    }
  }

  // Waits for the end; the exit status, or -1 when it did not end in time.
  int exitCode() {
    // Call this before lineStartingWith() can notice the end of the process: for one already known
    // to have finished, waitForFinished() gives false and the result would be -1.
    if (!process.waitForFinished(20000)) {
      return -1;
    }
    // Collects what was printed up to the end, so that output() and later searches see all
    // complete lines.
    while (process.canReadLine()) {
      lines << QString::fromUtf8(process.readLine()).chopped(1);
    }
    // A process ended by a signal has no meaningful exit code and counts as -1 too.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  QString output() const { return lines.join(QLatin1Char('\n')); }
  void kill() {
    // On Unix this is SIGKILL, which leaves the program no chance to clean up. The crash test
    // needs that: its socket file stays behind.
    process.kill();
    process.waitForFinished(5000);
  }

private:
  QProcess process;
  QStringList lines;
  // Index of the first line that no match has passed yet.
  qsizetype read = 0;
};

// Each test gets its own temporary folder, so instances of different tests never meet. The
// instance folder inside it is only named here, not made: a test that needs it beforehand makes it
// with the mode it wants.
class SingleInstanceTest : public testing::Test {
protected:
  QTemporaryDir scratch;
  QString folder = scratch.path() + QStringLiteral("/instance");
  QString socket = folder + QStringLiteral("/instance.socket");

  std::unique_ptr<Start> startPrimary(const QStringList& extra = {}) {
    auto primary = std::make_unique<Start>(QStringList{folder} + extra);
    EXPECT_EQ(primary->lineStartingWith(QStringLiteral("role ")), QStringLiteral("role primary"));
    // Holding the role does not yet mean that the socket answers. Waiting for this line lets
    // callers connect to the socket or change its mode right away.
    EXPECT_TRUE(primary->lineStartingWith(QStringLiteral("listening")));
    return primary;
  }
  // A later start with these arguments: it must hand them over and end with status 0.
  void expectDelivered(Start& primary, const QStringList& arguments, const QString& batch) {
    Start second(QStringList{folder} + arguments);
    // The start is waited for before its lines are searched, as exitCode() requires; the lines it
    // collects are then still there for the role check.
    EXPECT_EQ(second.exitCode(), 0) << second.output().toStdString();
    EXPECT_EQ(second.lineStartingWith(QStringLiteral("role ")), QStringLiteral("role delivered"));
    EXPECT_EQ(primary.lineStartingWith(QStringLiteral("batch ")), QStringLiteral("batch ") + batch);
  }
  QString messageFile(const QByteArray& bytes) {
    // The counter gives each message its own file, such as message-1 and message-2, so one test
    // can keep several.
    const QString path = scratch.path() + QStringLiteral("/message-%1").arg(++messages);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);
    return path;
  }

private:
  int messages = 0;
};

TEST(SingleInstanceUrlsTest, TakesTheArgumentsOfOurScheme) {
  EXPECT_EQ(SingleInstance::urlsIn({QStringLiteral("/usr/bin/corvane"), QStringLiteral("--v"),
                                    QStringLiteral("corvane://switch/8.1"),
                                    QStringLiteral("https://corvane.test"),
                                    QStringLiteral("corvane:list"), QStringLiteral("Corvane://x"),
                                    QStringLiteral(" corvane://y")}),
            (QStringList{QStringLiteral("corvane://switch/8.1"), QStringLiteral("corvane:list")}));
}

// XDG_RUNTIME_DIR is used only when it is a real folder of this user alone: whoever else owns or
// may write in it could move our folder aside and stand in for the running instance.
TEST(SingleInstanceFolderTest, RuntimeFolderOnlyWhenItIsOursAloneAndElseOneUnderTheHome) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  // Points the home at the scratch folder, so the fallback path is known and the real home is not
  // touched.
  const ScopedEnvironmentVariable home("HOME", QFile::encodeName(scratch.path()));
  const QString underHome = scratch.path() + QStringLiteral("/.cache/corvane");
  // Sets the mode with chmod after making the folder, because the umask would take bits away from
  // a mode given at creation.
  const auto folder = [&](const char* name, mode_t mode) {
    const QString path = scratch.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(QDir().mkpath(path));
    ::chmod(QFile::encodeName(path).constData(), mode);
    return QFile::encodeName(path);
  };
  const QByteArray own = folder("own", 0700);
  const QByteArray link = QFile::encodeName(scratch.filePath(QStringLiteral("link")));
  ASSERT_EQ(::symlink(own.constData(), link.constData()), 0);
  // An unset variable and an empty one are different cases: std::nullopt removes it, and an empty
  // QByteArray sets it to nothing. The link points to the very folder that the first row accepts,
  // so it is refused for being a link.
  const struct {
    const char* name;
    std::optional<QByteArray> value;
    QString expected;
  } cases[] = {
      {"a private folder", own, QFile::decodeName(own) + QStringLiteral("/corvane")},
      {"unset", std::nullopt, underHome},
      {"empty", QByteArray(), underHome},
      {"relative", QByteArray("relative/run"), underHome},
      {"missing", QFile::encodeName(scratch.filePath(QStringLiteral("missing"))), underHome},
      {"open to the group", folder("group", 0750), underHome},
      {"open to all", folder("all", 0777), underHome},
      {"shared and sticky", folder("sticky", 01777), underHome},
      {"a link to a private folder", link, underHome},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", each.value);
    EXPECT_EQ(SingleInstance::defaultFolder(), each.expected);
  }
  // Only root can give a folder away. The mode is 0700 as in the accepted case, so the owner is
  // the one thing that differs.
  if (geteuid() == 0) {
    const QByteArray foreign = folder("foreign", 0700);
    ASSERT_EQ(::chown(foreign.constData(), 65534, 65534), 0);
    const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", foreign);
    EXPECT_EQ(SingleInstance::defaultFolder(), underHome) << "another user's folder";
  }
}

// The home's cache folder may not exist yet; it is made closed to others, as the folder is.
TEST(SingleInstanceFolderTest, TheFolderUnderTheHomeIsMadeWithItsParent) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString folder = scratch.path() + QStringLiteral("/.cache/corvane");
  {
    // The inner block ends the instance before the folders are looked at, so the checks also show
    // that both outlive it.
    SingleInstance instance(folder);
    ASSERT_EQ(instance.claim({}), SingleInstance::Role::primary);
  }
  for (const QString& path : {folder, scratch.path() + QStringLiteral("/.cache")}) {
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
    // The mask keeps the permission bits alone. Both levels must be 0700, the parent .cache as
    // well as the folder itself.
    EXPECT_EQ(status.st_mode & 0777, 0700U) << path.toStdString();
  }
}

TEST_F(SingleInstanceTest, SecondStartHandsItsBatchOverAndEndsWithZero) {
  auto primary = startPrimary({QStringLiteral("corvane://ignored-by-the-probe")});
  // "--v" is missing from the expected batch because only URLs of the scheme are handed over. The
  // space and the accented letter must arrive unchanged, which covers the way through the command
  // line, the socket and JSON.
  expectDelivered(
      *primary,
      {QStringLiteral("--v"), QStringLiteral("corvane://switch/8.1"),
       QStringLiteral("corvane:list"), QStringLiteral("corvane://a b/\u00e9")},
      QString::fromUtf8(R"(["corvane://switch/8.1","corvane:list","corvane://a b/é"])"));
  // A plain second start has nothing to hand over, and still leaves the first one running alone.
  expectDelivered(*primary, {}, QStringLiteral("[]"));

  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700U);
  ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &status), 0);
  // Only the bits of the group and of others are checked: 0077 leaves the owner's out.
  EXPECT_EQ(status.st_mode & 0077, 0U);
}

// Once the running instance quits, a later start is no longer told that it took the batch: it
// waits for the lock and becomes the next instance.
TEST_F(SingleInstanceTest, AfterTheListeningStopsALaterStartBecomesTheNextInstance) {
  auto running = std::make_unique<SingleInstance>(folder);
  ASSERT_EQ(running->claim({}), SingleInstance::Role::primary);
  int batches = 0;
  running->listen([&batches](const QStringList&) { ++batches; });
  running->stopListening();
  // The socket file is gone although the object still exists. From here until reset() the instance
  // holds its lock but can no longer be reached, which is the state a later start has to wait out.
  EXPECT_FALSE(QFileInfo::exists(socket));

  SingleInstance later(folder);
  // claim() blocks while the lock is held, so it runs on a thread of its own and leaves this one
  // free to end the running instance.
  std::future<SingleInstance::Role> claimed = std::async(
      std::launch::async, [&later] { return later.claim({QStringLiteral("corvane://list")}); });
  // A timeout is the wanted result: after 300 ms the later start must still be waiting, with
  // neither a role nor a delivery to report.
  EXPECT_EQ(claimed.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "the later start did not wait for the quitting instance";
  running.reset();
  EXPECT_EQ(claimed.get(), SingleInstance::Role::primary);
  // Gives any connection still pending on this thread the chance to call the listener, so that a
  // count of zero means something.
  QCoreApplication::processEvents();
  EXPECT_EQ(batches, 0);
}

TEST_F(SingleInstanceTest, BadMessagesAreDroppedAndTheListenerGoesOn) {
  // Shortens the time a peer has to end its message, so the case that never ends it takes about
  // 300 ms.
  auto primary = startPrimary({QStringLiteral("--peer-timeout-ms=300")});
  // The long message carries 70 * 1024 = 71680 letters, above the limit of 65536 bytes. The fifth
  // row looks like a JSON list but holds bytes that are not UTF-8. A message of no bytes is
  // refused, unlike "[]", which is a valid batch without URLs.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* logged;
  } cases[] = {
      {"over 64 KiB", "[\"corvane://" + QByteArray(70 * 1024, 'a') + "\"]", "over 64 KiB"},
      {"not JSON", QByteArray("corvane://switch/8.1"), "not a list of URLs"},
      {"an object", QByteArray(R"({"urls":[]})"), "not a list of URLs"},
      {"not only texts", QByteArray(R"(["corvane://list",7])"), "not a list of URLs"},
      {"not UTF-8", QByteArray("[\"\xff\xfe\"]"), "not a list of URLs"},
      {"empty", QByteArray(), "not a list of URLs"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    Start sender({QStringLiteral("--send"), socket, messageFile(each.bytes)});
    EXPECT_EQ(sender.exitCode(), 3) << sender.output().toStdString();
    // The answer is empty: a sender whose message is dropped gets no confirmation, and its exit
    // status 3 reports that.
    EXPECT_EQ(sender.lineStartingWith(QStringLiteral("answer")), QStringLiteral("answer "));
    EXPECT_EQ(primary->lineStartingWith(QStringLiteral("[W] Dropped")),
              QStringLiteral("[W] Dropped a message on the instance socket: its message is ") +
                  QString::fromLatin1(each.logged) + QLatin1Char('.'));
  }
  {
    SCOPED_TRACE("never ends its message");
    // The text lacks its closing bracket and the peer keeps the connection open, so only the
    // timeout can end this exchange.
    Start holder({QStringLiteral("--hold"), socket, QStringLiteral("[\"corvane://list\"")});
    EXPECT_EQ(holder.exitCode(), 0) << holder.output().toStdString();
    EXPECT_EQ(primary->lineStartingWith(QStringLiteral("[W] Dropped")),
              QStringLiteral("[W] Dropped a message on the instance socket: it did not end its "
                             "message in time."));
  }
  // One more normal delivery after seven bad peers shows that none of them stopped the listener.
  expectDelivered(*primary, {QStringLiteral("corvane://list")},
                  QStringLiteral(R"(["corvane://list"])"));
}

TEST_F(SingleInstanceTest, BatchTooLongIsNotSentAndTheStartFails) {
  auto primary = startPrimary();
  Start second({folder, QStringLiteral("corvane://") + QString(70 * 1024, QLatin1Char('a'))});
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_EQ(second.lineStartingWith(QStringLiteral("role ")), QStringLiteral("role notDelivered"));
  // The whole output is there because exitCode() has already read it to the end.
  EXPECT_TRUE(second.output().contains(
      QStringLiteral("[E] The URLs are too long to hand to the running instance.")));
  // Also shows that nothing of the long batch arrived: the search gives the first "batch" line,
  // and that has to be this one.
  expectDelivered(*primary, {QStringLiteral("corvane://list")},
                  QStringLiteral(R"(["corvane://list"])"));
}

// What a peer that runs as another user gets: that user may not read the checkout (many home
// folders are 0700), so the probe and the race detector's suppressions are copies in `folder`,
// which the test opens to everyone.
struct StrangersCopies {
  QString probe;
  QProcessEnvironment environment;
};

StrangersCopies copiesForAStranger(const QString& folder) {
  StrangersCopies copies{folder + QStringLiteral("/probe"),
                         QProcessEnvironment::systemEnvironment()};
  EXPECT_TRUE(QFile::copy(probe, copies.probe));
  ::chmod(QFile::encodeName(copies.probe).constData(), 0755);
  // The options are separated by colons. "a=1:suppressions=/x/s" becomes "a=1:suppressions="
  // followed by the path of the copy, and the other options keep their text and place.
  QStringList options = copies.environment.value(QStringLiteral("TSAN_OPTIONS"))
                            .split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (QString& option : options) {
    const QString key = QStringLiteral("suppressions=");
    if (option.startsWith(key)) {
      const QString copy = folder + QStringLiteral("/tsan.supp");
      EXPECT_TRUE(QFile::copy(option.mid(key.size()), copy));
      ::chmod(QFile::encodeName(copy).constData(), 0644);
      option = key + copy;
    }
  }
  // Without options the variable is left as it was, so an unset one does not turn into an empty
  // one.
  if (!options.isEmpty()) {
    copies.environment.insert(QStringLiteral("TSAN_OPTIONS"), options.join(QLatin1Char(':')));
  }
  return copies;
}

TEST_F(SingleInstanceTest, PeerOfAnotherUserIsRefused) {
  const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  if (geteuid() != 0 || setpriv.isEmpty()) {
    GTEST_SKIP() << "running a peer as another user needs root and setpriv (util-linux)";
  }
  auto primary = startPrimary();
  // Only the socket's own checks stand in the way: the folder and socket are opened to all.
  ::chmod(QFile::encodeName(scratch.path()).constData(), 0711);
  ::chmod(QFile::encodeName(folder).constData(), 0711);
  ::chmod(QFile::encodeName(socket).constData(), 0666);
  const QString message = messageFile(R"(["corvane://switch/8.1"])");
  ::chmod(QFile::encodeName(message).constData(), 0644);
  const StrangersCopies copies = copiesForAStranger(folder);
  // setpriv changes the user and group and then becomes the probe, so the exit status read below
  // is the probe's own.
  Start stranger(
      {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
       QStringLiteral("--clear-groups"), copies.probe, QStringLiteral("--send"), socket, message},
      setpriv, copies.environment);
  EXPECT_EQ(stranger.exitCode(), 3) << stranger.output().toStdString();
  EXPECT_EQ(primary->lineStartingWith(QStringLiteral("[W] Refused")),
            QStringLiteral("[W] Refused a connection to the instance socket from user 65534."));

  // The same message from the primary's own user is accepted, so neither its content nor the file
  // modes caused the refusal above.
  Start sender({QStringLiteral("--send"), socket, message});
  EXPECT_EQ(sender.exitCode(), 0) << sender.output().toStdString();
  EXPECT_EQ(primary->lineStartingWith(QStringLiteral("batch ")),
            QStringLiteral(R"(batch ["corvane://switch/8.1"])"));
}

TEST_F(SingleInstanceTest, SocketOfACrashedInstanceIsTakenOver) {
  {
    auto crashed = startPrimary();
    crashed->kill();
  }
  // The test has a point only while the file of the killed instance is still there, so this is
  // checked first.
  ASSERT_TRUE(QFile::exists(socket));
  auto primary = startPrimary();
  expectDelivered(*primary, {QStringLiteral("corvane://list")},
                  QStringLiteral(R"(["corvane://list"])"));
}

TEST_F(SingleInstanceTest, SocketLeftWithoutAnyInstanceIsTakenOver) {
  // The folder is made with mode 0700 because one open to others would be refused before the
  // socket is even looked at.
  ASSERT_TRUE(QDir().mkpath(folder));
  ::chmod(QFile::encodeName(folder).constData(), 0700);
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // The address starts as zeros, which supplies the NUL behind the copied path.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(socket);
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  // bind() creates the socket file, but listen() is never called on it. The folder holds nothing
  // else, so unlike after a crash no instance was ever here.
  ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(stale);  // the file stays, with no one behind it

  auto primary = startPrimary();
  expectDelivered(*primary, {QStringLiteral("corvane://list")},
                  QStringLiteral(R"(["corvane://list"])"));
}

TEST_F(SingleInstanceTest, StartsAtOnceGiveOnePrimary) {
  std::vector<std::unique_ptr<Start>> starts;
  for (int index = 0; index < 4; ++index) {
    // All four run before any output is read, so they really compete for the role. Each carries
    // its own URL.
    starts.push_back(std::make_unique<Start>(
        QStringList{folder, QStringLiteral("corvane://start/%1").arg(index)}));
  }
  int primaries = 0;
  Start* primary = nullptr;
  for (auto& start : starts) {
    const auto role = start->lineStartingWith(QStringLiteral("role "));
    ASSERT_TRUE(role);
    if (role == QStringLiteral("role primary")) {
      ++primaries;
      primary = start.get();
    } else {
      EXPECT_EQ(role, QStringLiteral("role delivered"));
    }
  }
  // Has to stop the test on failure, because the pointer used below is null when no start became
  // primary.
  ASSERT_EQ(primaries, 1);
  // The other three starts deliver one batch each. Their order is not fixed, so only the common
  // beginning of the line is checked.
  for (int batch = 0; batch < 3; ++batch) {
    EXPECT_TRUE(primary->lineStartingWith(QStringLiteral("batch [\"corvane://start/")));
  }
}

TEST_F(SingleInstanceTest, FolderOpenToOthersIsNotUsed) {
  ASSERT_TRUE(QDir().mkpath(folder));
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  // Runs in the test process so that CapturedLog can see the error. Mode 0755 lets others only
  // read and enter, and even that is refused; no socket may be left in such a folder.
  SingleInstance instance(folder);
  CapturedLog log;
  EXPECT_EQ(instance.claim({}), SingleInstance::Role::unavailable);
  EXPECT_FALSE(QFile::exists(socket));
  EXPECT_THAT(log.text(), testing::HasSubstr("[E] Corvane does not start without a private "
                                             "folder for its instance socket"));
}

// Whoever may write in a folder on the way could move the instance folder aside: every later start
// would then become a running instance of its own.
TEST(SingleInstanceFolderTest, AFolderOnTheWayThatAnotherUserCanChangeIsNotUsed) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  // The last row has the sticky bit and is still refused: the bit stops other users from moving an
  // entry, but not the owner of the folder that holds it.
  const struct {
    const char* name;
    mode_t mode;
    uid_t owner;
  } cases[] = {
      {"open to all", 0777, geteuid()},
      {"open to the group", 0770, geteuid()},
      {"another user's", 0755, 65534},
      {"another user's, sticky", 01777, 65534},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    if (each.owner != geteuid() && geteuid() != 0) {
      continue;  // only root can make a folder of another user
    }
    const QString way = scratch.filePath(QString::fromLatin1(each.name));
    ASSERT_TRUE(QDir().mkpath(way));
    ASSERT_EQ(::chown(QFile::encodeName(way).constData(), each.owner, each.owner), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(way).constData(), each.mode), 0);
    // The instance folder lies two levels below the folder under test, and neither level exists
    // yet. The missing "run" afterwards shows that the way is checked before anything is made.
    const QString folder = way + QStringLiteral("/run/corvane");
    SingleInstance instance(folder);
    CapturedLog log;
    EXPECT_EQ(instance.claim({}), SingleInstance::Role::unavailable);
    EXPECT_FALSE(QFile::exists(way + QStringLiteral("/run"))) << "nothing is made there";
    EXPECT_THAT(log.text(), testing::HasSubstr("[E] Corvane does not start without a private "
                                               "folder for its instance socket"));
  }
  // A sticky folder of root's, as /tmp is, lets nobody move what is ours.
  const QString sticky = scratch.filePath(QStringLiteral("sticky"));
  ASSERT_TRUE(QDir().mkpath(sticky));
  ASSERT_EQ(::chmod(QFile::encodeName(sticky).constData(), 01777), 0);
  SingleInstance instance(sticky + QStringLiteral("/run/corvane"));
  // Accepted with mode 01777, where 0777 was refused above. The rule for a folder on the way is
  // looser than the one for XDG_RUNTIME_DIR, which turns a shared sticky folder down.
  EXPECT_EQ(instance.claim({}), SingleInstance::Role::primary);
}

}  // namespace
