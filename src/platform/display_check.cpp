/*
 * Decides before Qt starts whether a display server would answer. passes() gathers the arguments,
 * ofProcess() merges them with the environment, and reachable() tries the candidate platforms
 * until one succeeds. X11 is probed by opening a real connection where xcb is built in, Wayland by
 * connecting to its socket, and the probe connections are closed again straight away.
 */
#include "platform/display_check.h"

#include <QByteArrayList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

#ifdef CORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

DisplayCheck::Environment DisplayCheck::Environment::ofProcess(const QList<QByteArray>& arguments) {
  Environment environment{qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                          qgetenv("WAYLAND_DISPLAY"), qgetenv("WAYLAND_SOCKET"),
                          qgetenv("XDG_RUNTIME_DIR")};
  // Starts after the program name and stops before the last argument, so an option without a value
  // is ignored. The inner increment consumes the value: "--platform xcb" sets the platform to
  // "xcb", and a later repetition replaces it.
  for (qsizetype index = 1; index + 1 < arguments.size(); ++index) {
    // Qt reads "--platform" as "-platform".
    QByteArray option = arguments[index];
    if (option.startsWith("--")) {
      option.remove(0, 1);
    }
    if (option == "-platform") {
      environment.platform = arguments[++index];
    } else if (option == "-display") {
      environment.display = arguments[++index];
    }
  }
  return environment;
}

bool DisplayCheck::reachable(const Environment& environment) {
  // Without a platform named, Qt takes X11 or Wayland, whichever the session offers.
  if (environment.platform.trimmed().isEmpty()) {
    return x11Reachable(environment.display) || waylandReachable(environment);
  }
  // A list ("wayland;xcb") is tried in its order until one starts; options follow a ":".
  for (const QByteArray& entry : environment.platform.split(';')) {
    // For "wayland;xcb:a=1" the names tried are "wayland" and "xcb". Blank entries are skipped, so
    // a list of separators alone is not reachable.
    const QByteArray name = entry.split(':').first().trimmed();
    if (!name.isEmpty() && platformReachable(name, environment)) {
      return true;
    }
  }
  return false;
}

bool DisplayCheck::platformReachable(const QByteArray& platform, const Environment& environment) {
  if (platform == "xcb") {
    return x11Reachable(environment.display);
  }
  // The prefix also takes in variants such as "wayland-egl".
  if (platform.startsWith("wayland")) {
    return waylandReachable(environment);
  }
  return true;
}

bool DisplayCheck::x11Reachable(const QByteArray& display) {
  if (display.isEmpty()) {
    return false;
  }
#ifdef CORVANE_HAVE_XCB
  xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
  // xcb_connect does not return null on failure; the error is kept in the connection object, which
  // has to be disconnected in either case.
  const bool connected = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return connected;
#else
  // Without xcb there is nothing to probe with, so a display that is named counts as reachable.
  return true;
#endif
}

// As the Wayland client library finds its compositor: a handed-down connection, or the socket
// WAYLAND_DISPLAY names ("wayland-0" when unset), relative to XDG_RUNTIME_DIR unless absolute.
bool DisplayCheck::waylandReachable(const Environment& environment) {
  // The inherited descriptor is already a connection, so there is no socket path to try.
  if (!environment.waylandSocket.isEmpty()) {
    return true;
  }
  const QByteArray name =
      environment.waylandDisplay.isEmpty() ? QByteArray("wayland-0") : environment.waylandDisplay;
  QByteArray path = name;
  if (!name.startsWith('/')) {
    if (environment.runtimeFolder.isEmpty()) {
      return false;
    }
    path = environment.runtimeFolder + '/' + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The comparison leaves room for the terminating zero, which the zero-initialised address
  // supplies: with the 108 bytes of Linux, a path may have at most 107. A longer one is refused,
  // not cut short, as a shortened path would name another socket.
  if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
    return false;
  }
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) {
    return false;
  }
  // Connecting is the whole test: a socket file left behind by a compositor that has ended refuses
  // the connection.
  const bool connected =
      ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return connected;
}

bool DisplayCheck::passes(int argc, char** argv) {
  QList<QByteArray> arguments;
  for (int index = 0; index < argc; ++index) {
    arguments << QByteArray(argv[index]);
  }
  if (reachable(Environment::ofProcess(arguments))) {
    return true;
  }
  std::fputs("no display: Corvane needs a graphical session\n", stderr);
  return false;
}
