#include "platform/display_check.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

const QByteArray noDisplay = QByteArrayLiteral("no display: Corvane needs a graphical session");

enum class Server { none, x11, wayland };

// The platforms the check can vouch for: what each needs, and the plugin file Qt loads for it.
struct Platform {
  const char* name;
  const char* plugin;
  Server server;
};

#ifdef Q_OS_MACOS
constexpr Platform platforms[] = {
    {"cocoa", "libqcocoa.dylib", Server::none},
    {"offscreen", "libqoffscreen.dylib", Server::none},
    {"minimal", "libqminimal.dylib", Server::none},
};
// What Qt starts when nothing is named.
const QByteArray unnamed = QByteArrayLiteral("cocoa");
#else
constexpr Platform platforms[] = {
    {"xcb", "libqxcb.so", Server::x11},
    {"wayland", "libqwayland-generic.so", Server::wayland},
    {"wayland-egl", "libqwayland-egl.so", Server::wayland},
    {"offscreen", "libqoffscreen.so", Server::none},
    {"minimal", "libqminimal.so", Server::none},
};
// X11 first, where the status item has its tray; the session's Wayland otherwise.
const QByteArray unnamed = QByteArrayLiteral("xcb;wayland");
#endif

const Platform* platformNamed(const QByteArray& name) {
  for (const Platform& platform : platforms) {
    if (name == platform.name) {
      return &platform;
    }
  }
  return nullptr;
}

bool pluginInstalled(const Platform& platform, const QList<QByteArray>& folders) {
  for (const QByteArray& folder : folders) {
    if (!folder.isEmpty() && QFile::exists(QFile::decodeName(folder + '/' + platform.plugin))) {
      return true;
    }
  }
  return false;
}

// As the Wayland client library finds its compositor: a handed-down connection, or the socket
// WAYLAND_DISPLAY names ("wayland-0" when unset), relative to XDG_RUNTIME_DIR unless absolute.
bool waylandReachable(const DisplayCheck::Environment& environment) {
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
  if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
    return false;
  }
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  // Not blocking: a compositor whose queue of connections is full would hold a blocking connect
  // until it takes one, and Qt's own connect as well, so it counts as not reachable.
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) {
    return false;
  }
  const bool connected =
      ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return connected;
}

// Where Qt looks for a platform plugin: the folder named for them, the platforms folder of each
// plugin folder named, of its own installation and beside the executable.
QList<QByteArray> platformPluginFolders() {
  QList<QByteArray> folders{qgetenv("QT_QPA_PLATFORM_PLUGIN_PATH")};
  for (const QByteArray& folder : qgetenv("QT_PLUGIN_PATH").split(':')) {
    folders << folder + "/platforms";
  }
  folders << QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath)) + "/platforms";
  const QFileInfo executable(QStringLiteral("/proc/self/exe"));
  if (executable.exists()) {
    folders << QFile::encodeName(QFileInfo(executable.canonicalFilePath()).path()) + "/platforms";
  }
  return folders;
}

// A name from outside, fit for one line: printable ASCII, and short.
QByteArray shown(const QByteArray& text) {
  constexpr qsizetype longest = 40;
  QByteArray line;
  for (const char character : text.left(longest)) {
    line.append(character >= ' ' && character <= '~' ? character : '?');
  }
  return text.size() > longest ? line + "..." : line;
}

// Whether the platform's display server answers; the X server's connection goes into `verdict`.
bool serverReached(const Platform& platform, const DisplayCheck::Environment& environment,
                   std::chrono::milliseconds bound, DisplayCheck::Verdict& verdict) {
  switch (platform.server) {
    case Server::none:
      return true;
    case Server::wayland:
      return waylandReachable(environment);
    case Server::x11:
      verdict.connection = X11Connection::open(environment.display, bound);
      return verdict.connection != nullptr;
  }
  return false;
}

}  // namespace

DisplayCheck::Environment DisplayCheck::Environment::ofProcess(const QList<QByteArray>& arguments) {
  Environment environment{qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"),
                          qgetenv("WAYLAND_DISPLAY"), qgetenv("WAYLAND_SOCKET"),
                          qgetenv("XDG_RUNTIME_DIR"), platformPluginFolders()};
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

// A list ("wayland;xcb") is tried in its order until one starts; options follow a ":". Qt lowers
// the case of a name, not of its options.
// Where one of them wants a display that cannot be reached, the refusal is that there is none.
DisplayCheck::Verdict DisplayCheck::judge(const Environment& environment,
                                          std::chrono::milliseconds bound) {
  const QByteArray named = environment.platform.isEmpty() ? unnamed : environment.platform;
  bool wantsDisplay = false;
  QByteArray unusable;
  for (const QByteArray& entry : named.split(';')) {
    const qsizetype colon = entry.indexOf(':');
    const QByteArray name = (colon < 0 ? entry : entry.first(colon)).toLower();
    const QByteArray options = colon < 0 ? QByteArray() : entry.sliced(colon);
    const Platform* platform = platformNamed(name);
    if (platform != nullptr) {
      Verdict verdict{name + options, {}, {}};
      if (!serverReached(*platform, environment, bound, verdict)) {
        wantsDisplay = true;
        continue;
      }
      if (pluginInstalled(*platform, environment.pluginFolders)) {
        return verdict;
      }
    }
    if (unusable.isEmpty() && !entry.isEmpty()) {
      unusable = entry;
    }
  }
  if (wantsDisplay || environment.platform.isEmpty()) {
    return {{}, noDisplay, {}};
  }
  return {{},
          "no usable platform: Corvane cannot start on \"" + shown(unusable) +
              "\" (xcb, wayland, offscreen or minimal, with its Qt plugin installed)",
          {}};
}

std::unique_ptr<DisplayCheck> DisplayCheck::run(int argc, char** argv) {
  QList<QByteArray> arguments;
  for (int index = 0; index < argc; ++index) {
    arguments << QByteArray(argv[index]);
  }
  Verdict verdict = judge(Environment::ofProcess(arguments));
  if (verdict.platform.isEmpty()) {
    std::fputs((verdict.refusal + '\n').constData(), stderr);
    return nullptr;
  }
  return std::unique_ptr<DisplayCheck>(new DisplayCheck(argc, argv, std::move(verdict)));
}

// Qt takes the last "-platform" it finds, over QT_QPA_PLATFORM; the ones named are left out
// all the same, so that what Qt reads is only what was vouched for.
DisplayCheck::DisplayCheck(int argc, char** argv, Verdict verdict)
    : platform(std::move(verdict.platform)), connection(std::move(verdict.connection)) {
  pointers.push_back(argv[0]);
  pointers.push_back(platformOption.data());
  pointers.push_back(platform.data());
  for (int index = 1; index < argc; ++index) {
    const QByteArray argument(argv[index]);
    if (argument == "-platform" || argument == "--platform") {
      ++index;
      continue;
    }
    pointers.push_back(argv[index]);
  }
  count = static_cast<int>(pointers.size());
  pointers.push_back(nullptr);
}

DisplayCheck::~DisplayCheck() = default;
