#pragma once

#include <QByteArray>
#include <QList>

// Whether the graphical session Qt is about to start on can be reached. Qt ends the process with
// SIGABRT, and advice to reinstall, when the platform it uses cannot connect to its display
// server; this asks the server first, cheaply, so the start can end with a plain line instead.
class DisplayCheck {
public:
  // What decides the platform and its server, as the environment gives it.
  struct Environment {
    QByteArray platform;        // QT_QPA_PLATFORM: "xcb", "wayland;xcb", "offscreen", or empty
    QByteArray display;         // DISPLAY
    QByteArray waylandDisplay;  // WAYLAND_DISPLAY
    QByteArray waylandSocket;   // WAYLAND_SOCKET: a connection handed down by the compositor
    QByteArray runtimeFolder;   // XDG_RUNTIME_DIR, where a named Wayland socket lives

    // The variables of this process; Qt's own options "-platform" and "-display" among the
    // arguments take their place, as they do for Qt.
    static Environment ofProcess(const QList<QByteArray>& arguments);
  };

  // True when one of the platforms Qt may pick can reach its server. A platform that needs no
  // server (offscreen, minimal, a framebuffer) is Qt's own to judge and counts as reachable.
  static bool reachable(const Environment& environment);

  // Checks the process's own environment and arguments; false, with one line on standard error,
  // when no display can be reached.
  static bool passes(int argc, char** argv);

private:
  static bool platformReachable(const QByteArray& platform, const Environment& environment);
  static bool x11Reachable(const QByteArray& display);
  static bool waylandReachable(const Environment& environment);
};
