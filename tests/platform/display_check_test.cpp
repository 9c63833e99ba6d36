/*
 * Checks how DisplayCheck decides whether Qt can start on a display, and under which platform
 * name. A table of made-up environments is judged against real Unix sockets and folders of empty
 * plugin files, and each verdict must hold either a platform or a refusal of the right kind.
 * Further tests use servers that accept no conversation, a running Xvfb where xcb is built in, and
 * command lines whose options compete with the environment variables.
 */
#include "platform/display_check.h"

#include "support/scoped_environment_variable.h"
#include "support/silent_x_server.h"
#include "support/xvfb_display.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>

#ifdef CORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// A Unix socket at `path`: listening as a compositor's does, or left behind by one that ended.
class SocketFile {
public:
  // Binding creates the socket file. Without `listening` the descriptor is closed again but the
  // file stays, so the path exists and nobody answers on it.
  SocketFile(const QString& path, bool listening) {
    descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed so that the path, copied below without its terminator, still ends in a null byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    // Listening is only tried when asked for; otherwise a successful bind is enough.
    bound = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            (!listening || ::listen(descriptor, 64) == 0);
    if (!listening) {
      ::close(descriptor);
      // Marks the descriptor as closed, so the destructor does not close a number that may by then
      // belong to something else.
      descriptor = -1;
    }
  }
  ~SocketFile() {
    if (descriptor >= 0) {
      ::close(descriptor);
    }
  }
  // A copy would close the same descriptor a second time.
  SocketFile(const SocketFile&) = delete;
  SocketFile& operator=(const SocketFile&) = delete;

  // A constructor cannot use gtest's fatal assertions, so the tests check this before relying on
  // the socket.
  bool bound = false;

private:
  int descriptor = -1;
};

// A folder of platform plugins: empty files under the names Qt loads them by.
QByteArray pluginFolder(const QTemporaryDir& folder, const QStringList& plugins) {
  // Opening for writing is enough to create each file; the names matter here, not the contents.
  for (const QString& plugin : plugins) {
    QFile file(folder.filePath(plugin));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  }
  return QFile::encodeName(folder.path());
}

TEST(DisplayCheckTest, VouchesOnlyForAPlatformQtCanStartAndNamesItAsQtReadsIt) {
  QTemporaryDir runtime;
  QTemporaryDir allPlugins;
  QTemporaryDir x11Plugins;
  ASSERT_TRUE(runtime.isValid() && allPlugins.isValid() && x11Plugins.isValid());
  // Three sockets: two that listen, one of them under the default name `wayland-0`, and one whose
  // owner is gone. They are declared after the folder that holds them, so they close before it is
  // removed.
  const SocketFile compositor(runtime.filePath(QStringLiteral("wayland-1")), true);
  const SocketFile defaultCompositor(runtime.filePath(QStringLiteral("wayland-0")), true);
  const SocketFile ended(runtime.filePath(QStringLiteral("wayland-9")), false);
  ASSERT_TRUE(compositor.bound && defaultCompositor.bound && ended.bound);
  const QByteArray folder = QFile::encodeName(runtime.path());
  // A folder that is never made. Paired with the absolute socket path, it shows that such a path
  // does not depend on the runtime folder.
  const QByteArray noFolder = QFile::encodeName(runtime.filePath(QStringLiteral("none")));
  const QByteArray absolute = QFile::encodeName(runtime.filePath(QStringLiteral("wayland-1")));
  // A display number no X server of this machine has.
  const QByteArray noServer = ":5299";
  // The first entry is empty, so the plugins have to be found in the second.
  const QList<QByteArray> all{
      {},
      pluginFolder(allPlugins,
                   {QStringLiteral("libqxcb.so"), QStringLiteral("libqwayland-egl.so"),
                    QStringLiteral("libqwayland-generic.so"), QStringLiteral("libqoffscreen.so"),
                    QStringLiteral("libqminimal.so"), QStringLiteral("libqlinuxfb.so")})};
  // As on a machine without Qt's Wayland plugin.
  const QList<QByteArray> noWayland{
      pluginFolder(x11Plugins, {QStringLiteral("libqxcb.so"), QStringLiteral("libqoffscreen.so")})};

  // An environment lists the platform, the X display, the Wayland display, a Wayland connection
  // already handed over, the runtime folder and the plugin folders, in that order. For
  // "xcb;wayland" with no X server and `wayland-1` listening, the first name fails and the verdict
  // is "wayland". With "wayland;xcb" and `wayland-9` neither can be reached, so it is refused for
  // want of a display. "minimal" without its plugin is refused as well, but for want of a
  // platform.
  const struct {
    const char* name;
    DisplayCheck::Environment environment;
    QByteArray platform;  // what Qt is given; empty when the start is refused
    bool noDisplay;       // refused for want of a display rather than of a platform
  } cases[] = {
      {"nothing at all", {{}, {}, {}, {}, {}, all}, {}, true},
      {"offscreen needs no server", {"offscreen", {}, {}, {}, {}, all}, "offscreen", false},
      {"minimal needs no server", {"minimal", {}, {}, {}, {}, all}, "minimal", false},
      {"a name in capitals is Qt's own", {"Offscreen", {}, {}, {}, {}, all}, "offscreen", false},
      {"options keep their case",
       {"OFFSCREEN:Size=5", {}, {}, {}, {}, all},
       "offscreen:Size=5",
       false},
      {"X11 display with no server", {{}, noServer, {}, {}, {}, all}, {}, true},
      {"xcb named, display with no server", {"xcb", noServer, {}, {}, {}, all}, {}, true},
      {"XCB named, no display", {"XCB", {}, {}, {}, {}, all}, {}, true},
      {"xcb with options, no display", {"Xcb:nograb", {}, {}, {}, folder, all}, {}, true},
      {"an unknown platform", {"bogus", {}, {}, {}, {}, all}, {}, false},
      {"a framebuffer the check cannot vouch for", {"linuxfb", {}, {}, {}, {}, all}, {}, false},
      {"a platform whose plugin is missing", {"minimal", {}, {}, {}, {}, noWayland}, {}, false},
      {"an unknown platform before one that starts",
       {"bogus;offscreen", {}, {}, {}, {}, all},
       "offscreen",
       false},
      {"Wayland named, its compositor listens",
       {"wayland", {}, "wayland-1", {}, folder, all},
       "wayland",
       false},
      {"Wayland in capitals",
       {"Wayland-EGL", {}, "wayland-1", {}, folder, all},
       "wayland-egl",
       false},
      {"Wayland by an absolute socket",
       {"wayland", {}, absolute, {}, noFolder, all},
       "wayland",
       false},
      {"Wayland, the default socket listens",
       {"wayland", {}, {}, {}, folder, all},
       "wayland",
       false},
      {"Wayland, its compositor ended", {"wayland", {}, "wayland-9", {}, folder, all}, {}, true},
      {"Wayland, no such socket", {"wayland", {}, "wayland-5", {}, folder, all}, {}, true},
      {"Wayland without a runtime folder", {"wayland", {}, "wayland-1", {}, {}, all}, {}, true},
      {"Wayland handed a connection", {"wayland", {}, {}, "5", {}, all}, "wayland", false},
      {"Wayland without its plugin",
       {"wayland", {}, "wayland-1", {}, folder, noWayland},
       {},
       false},
      {"a list where none is reachable",
       {"wayland;xcb", noServer, "wayland-9", {}, folder, all},
       {},
       true},
      {"a list whose second is reachable",
       {"xcb;wayland", noServer, "wayland-1", {}, folder, all},
       "wayland",
       false},
      {"no platform named, Wayland listens",
       {{}, noServer, "wayland-1", {}, folder, all},
       "wayland",
       false},
      {"no platform named, Wayland listens, no Wayland plugin",
       {{}, noServer, "wayland-1", {}, folder, noWayland},
       {},
       true},
      {"no platform named, Wayland ended", {{}, noServer, "wayland-9", {}, folder, all}, {}, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const DisplayCheck::Verdict verdict = DisplayCheck::judge(each.environment);
    EXPECT_EQ(verdict.platform, each.platform);
    // No case here reaches an X server, so there is no connection to hold, not even when the
    // platform passes.
    EXPECT_FALSE(verdict.connection);
    if (each.platform.isEmpty()) {
      // The prefix tells the two kinds of refusal apart: it must be there when a display is
      // wanting and must not be there when the platform is at fault.
      EXPECT_EQ(verdict.refusal.startsWith("no display: "), each.noDisplay)
          << verdict.refusal.toStdString();
      // A refusal has to fit on one line.
      EXPECT_FALSE(verdict.refusal.contains('\n'));
    }
  }
}

TEST(DisplayCheckTest, AServerThatNeverAnswersIsNoDisplay) {
  QTemporaryDir plugins;
  ASSERT_TRUE(plugins.isValid());
  const QList<QByteArray> folders{pluginFolder(plugins, {QStringLiteral("libqxcb.so")})};
  const struct {
    const char* name;
    bool tcp;
  } cases[] = {{"on a Unix socket", false}, {"on a TCP port", true}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    // A display number no other test and no X server of this machine uses.
    int number = 5310;
    std::unique_ptr<SilentXServer> server;
    // Tries numbers until one can be listened on. For TCP 5300 is taken off, so 5310 becomes
    // display 10 and 5399 display 99, while a Unix socket keeps the number as it is.
    for (; number < 5400; ++number) {
      server = std::make_unique<SilentXServer>(number - (each.tcp ? 5300 : 0), each.tcp);
      if (server->listening) {
        break;
      }
    }
    // If all 90 numbers fail, `server` still holds the last attempt, which is not listening, and
    // the test stops here.
    ASSERT_TRUE(server->listening);
    const QByteArray display =
        (each.tcp ? "127.0.0.1:" : ":") + QByteArray::number(number - (each.tcp ? 5300 : 0));
    const DisplayCheck::Verdict verdict =
        DisplayCheck::judge({"xcb", display, {}, {}, {}, folders}, std::chrono::milliseconds(300));
    EXPECT_EQ(verdict.platform, QByteArray());
    EXPECT_TRUE(verdict.refusal.startsWith("no display: ")) << verdict.refusal.toStdString();
    EXPECT_FALSE(verdict.connection);
  }
}

#ifdef CORVANE_HAVE_XCB
// Whether the X server on `display` knows an atom named `name`; with `create`, it learns it.
bool serverKnowsAtom(const QByteArray& display, const char* name, bool create) {
  // xcb_connect does not return null on failure; the error is asked for separately, and even a
  // failed connection has to be given to xcb_disconnect.
  xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
  bool known = false;
  if (xcb_connection_has_error(connection) == 0) {
    // The second argument is only_if_exists: with 1 the server creates nothing and answers
    // XCB_ATOM_NONE for an unknown name.
    const auto cookie =
        xcb_intern_atom(connection, create ? 0 : 1, static_cast<uint16_t>(std::strlen(name)), name);
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
      known = reply->atom != XCB_ATOM_NONE;
      // The reply is allocated by xcb and belongs to the caller.
      std::free(reply);
    }
  }
  // Leaving is part of what the test needs: if this were the server's last client, the server
  // would reset here.
  xcb_disconnect(connection);
  return known;
}

// An X server whose last client leaves resets, and a client connecting meanwhile fails: the check
// holds its connection, so the application's own, made after it, finds the server as it was.
TEST(DisplayCheckTest, TheServerDoesNotResetWhileThePassedCheckIsHeld) {
  const XvfbDisplay server;
  // A machine where Xvfb cannot run skips the test instead of failing it.
  if (!server.isRunning()) {
    GTEST_SKIP() << server.skipReason().toStdString();
  }
  QTemporaryDir plugins;
  ASSERT_TRUE(plugins.isValid());
  const QByteArray display = server.name().toUtf8();
  // The verdict stays in scope until the test ends, and the connection it holds is what keeps the
  // server from losing its last client.
  const DisplayCheck::Verdict verdict = DisplayCheck::judge(
      {"xcb", display, {}, {}, {}, {pluginFolder(plugins, {QStringLiteral("libqxcb.so")})}});
  ASSERT_EQ(verdict.platform, QByteArray("xcb")) << verdict.refusal.toStdString();
  EXPECT_TRUE(verdict.connection);

  // A client that marks the server and leaves; a reset would forget the mark.
  ASSERT_TRUE(serverKnowsAtom(display, "CORVANE_CHECK_MARK", true));
  // The first call made the atom and disconnected. This one only asks, so it finds the atom only
  // if the server has not reset in between.
  EXPECT_TRUE(serverKnowsAtom(display, "CORVANE_CHECK_MARK", false));
}
#endif

TEST(DisplayCheckTest, QtsOwnOptionsTakeThePlaceOfTheVariables) {
  // Both variables are set for all cases, so a value that differs from them must have come from
  // the arguments.
  const ScopedEnvironmentVariable platform("QT_QPA_PLATFORM", QByteArray("xcb"));
  const ScopedEnvironmentVariable display("DISPLAY", QByteArray(":5299"));
  // The first argument is the program's name. `--platform` works like `-platform`, and `-display
  // :7` wins over ":5299". In the last case `-platform` ends the line without a value, so the
  // variable's "xcb" stands.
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
