/*
 * Checks the decision whether Qt would find a display server, using real Unix sockets in a
 * temporary folder and made-up environment values. The first test feeds whole environments to the
 * check; the second looks at how the environment is put together from the process's arguments and
 * variables.
 */
#include "platform/display_check.h"

#include "support/scoped_environment_variable.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>

namespace {

// A Unix socket at `path`: listening as a compositor's does, or left behind by one that ended.
class SocketFile {
public:
  SocketFile(const QString& path, bool listening) {
    descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    // True only if every step asked for succeeded; the test asserts it first, so a socket that
    // failed to bind is not mistaken for an unreachable compositor.
    bound = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            (!listening || ::listen(descriptor, 4) == 0);
    if (!listening) {
      ::close(descriptor);
      // Keeps the destructor from closing the same number again. The socket's file stays on disk
      // after the close, and connecting to it is then refused.
      descriptor = -1;
    }
  }
  ~SocketFile() {
    if (descriptor >= 0) {
      ::close(descriptor);
    }
  }
  // A copy would close the descriptor a second time.
  SocketFile(const SocketFile&) = delete;
  SocketFile& operator=(const SocketFile&) = delete;

  bool bound = false;

private:
  int descriptor = -1;
};

TEST(DisplayCheckTest, ReachableOnlyWhenAPlatformQtMayPickFindsItsServer) {
  // Declared before the sockets, so the folder outlives them.
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  const SocketFile compositor(runtime.filePath(QStringLiteral("wayland-1")), true);
  const SocketFile defaultCompositor(runtime.filePath(QStringLiteral("wayland-0")), true);
  const SocketFile ended(runtime.filePath(QStringLiteral("wayland-9")), false);
  ASSERT_TRUE(compositor.bound && defaultCompositor.bound && ended.bound);
  const QByteArray folder = QFile::encodeName(runtime.path());
  // This folder is never created. The absolute socket path is paired with it to show that such a
  // path does not depend on the runtime folder.
  const QByteArray noFolder = QFile::encodeName(runtime.filePath(QStringLiteral("none")));
  const QByteArray absolute = QFile::encodeName(runtime.filePath(QStringLiteral("wayland-1")));
  // A display number no X server of this machine has.
  const QByteArray noServer = ":5299";

  // The environment's values stand in this order: platform, X display, Wayland display,
  // handed-over Wayland connection, runtime folder. In a platform list one reachable entry is
  // enough: "xcb;wayland" fails on display :5299 but finds wayland-1 listening, so it is true,
  // while "wayland;xcb" with the ended wayland-9 fails on both.
  const struct {
    const char* name;
    DisplayCheck::Environment environment;
    bool reachable;
  } cases[] = {
      {"nothing at all", {}, false},
      {"offscreen needs no server", {"offscreen", {}, {}, {}, {}}, true},
      {"minimal needs no server", {"minimal", {}, {}, {}, {}}, true},
      {"X11 display with no server", {{}, noServer, {}, {}, {}}, false},
      {"xcb named, display with no server", {"xcb", noServer, {}, {}, {}}, false},
      {"xcb with options, no display", {"xcb:nograb", {}, {}, {}, folder}, false},
      {"Wayland named, its compositor listens", {"wayland", {}, "wayland-1", {}, folder}, true},
      {"Wayland by an absolute socket", {"wayland", {}, absolute, {}, noFolder}, true},
      {"Wayland, the default socket listens", {"wayland", {}, {}, {}, folder}, true},
      {"Wayland, its compositor ended", {"wayland", {}, "wayland-9", {}, folder}, false},
      {"Wayland, no such socket", {"wayland", {}, "wayland-5", {}, folder}, false},
      {"Wayland without a runtime folder", {"wayland", {}, "wayland-1", {}, {}}, false},
      {"Wayland handed a connection", {"wayland", {}, {}, "5", {}}, true},
      {"a list where none is reachable", {"wayland;xcb", noServer, "wayland-9", {}, folder}, false},
      {"a list whose second is reachable",
       {"xcb;wayland", noServer, "wayland-1", {}, folder},
       true},
      {"no platform named, Wayland listens", {{}, noServer, "wayland-1", {}, folder}, true},
      {"no platform named, Wayland ended", {{}, noServer, "wayland-9", {}, folder}, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(DisplayCheck::reachable(each.environment), each.reachable);
  }
}

// An option on the command line outranks its variable, with one dash or two. The last case ends in
// "-platform" without a value, so the variable's "xcb" stays, and the address before it is passed
// over.
TEST(DisplayCheckTest, QtsOwnOptionsTakeThePlaceOfTheVariables) {
  const ScopedEnvironmentVariable platform("QT_QPA_PLATFORM", QByteArray("xcb"));
  const ScopedEnvironmentVariable display("DISPLAY", QByteArray(":5299"));
  const struct {
    QList<QByteArray> arguments;
    QByteArray platform;
    QByteArray display;
  } cases[] = {
      {{"corvane"}, "xcb", ":5299"},
      {{"corvane", "-platform", "offscreen"}, "offscreen", ":5299"},
      {{"corvane", "--platform", "offscreen", "-display", ":7"}, "offscreen", ":7"},
      {{"corvane", "corvane://list", "-platform"}, "xcb", ":5299"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.arguments.join(' ').toStdString());
    const auto environment = DisplayCheck::Environment::ofProcess(each.arguments);
    EXPECT_EQ(environment.platform, each.platform);
    EXPECT_EQ(environment.display, each.display);
  }
}

}  // namespace
