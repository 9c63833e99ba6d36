#pragma once

#include "platform/x11_connection.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <memory>
#include <vector>

// Whether the graphical session Qt is about to start on can be reached. Qt ends the process with
// SIGABRT, and advice to reinstall, when the platform it is given cannot start: its plugin is
// missing, or it cannot connect to its display server. This asks first, cheaply, so the start can
// end with a plain line instead, and then hands Qt the very platform it vouched for.
//
// A check that passed is held until the application has made its own connection: the X server's
// connection it made stays open until then, so that a server with no other client does not reset
// between the two.
class DisplayCheck {
public:
  // What decides the platform and its server, as the environment gives it.
  struct Environment {
    QByteArray platform;        // QT_QPA_PLATFORM: "xcb", "wayland;xcb", "offscreen", or empty
    QByteArray display;         // DISPLAY
    QByteArray waylandDisplay;  // WAYLAND_DISPLAY
    QByteArray waylandSocket;   // WAYLAND_SOCKET: a connection handed down by the compositor
    QByteArray runtimeFolder;   // XDG_RUNTIME_DIR, where a named Wayland socket lives
    QList<QByteArray> pluginFolders;  // where Qt looks for its platform plugins

    // The variables of this process; Qt's own options "-platform" and "-display" among the
    // arguments take their place, as they do for Qt.
    static Environment ofProcess(const QList<QByteArray>& arguments);
  };

  // What the check found.
  struct Verdict {
    // The platform Qt is to start, named as Qt reads it, with its options ("xcb:nograb"); empty
    // when none of those Qt may pick can start.
    QByteArray platform;
    // Why, when refused: the one line the start ends with.
    QByteArray refusal;
    // The X server's connection, when the platform is X11.
    std::unique_ptr<X11Connection> connection;
  };

  // How long an X server may take to answer the connection.
  static constexpr std::chrono::milliseconds answerBound{5000};

  // Judges the platforms Qt may pick, in the order it tries them: the first that can start wins.
  // Names are read as Qt reads them (in any case); one this check cannot vouch for (unknown, or
  // with no plugin installed) is passed over.
  static Verdict judge(const Environment& environment,
                       std::chrono::milliseconds bound = answerBound);

  // Checks the process's own environment and arguments. Nothing, with the refusal on standard
  // error, when the start cannot go on.
  static std::unique_ptr<DisplayCheck> run(int argc, char** argv);

  DisplayCheck(const DisplayCheck&) = delete;
  DisplayCheck& operator=(const DisplayCheck&) = delete;
  ~DisplayCheck();

  // The process's arguments for QApplication, with the platform the check vouched for in place
  // of any that was named. Both live as long as this object.
  int& argc() { return count; }
  char** argv() { return pointers.data(); }

  // Closes the check's own connection, once the application holds its own.
  void releaseConnection() { connection.reset(); }

private:
  DisplayCheck(int argc, char** argv, Verdict verdict);

  QByteArray platformOption = QByteArrayLiteral("-platform");
  QByteArray platform;
  std::vector<char*> pointers;
  int count = 0;
  std::unique_ptr<X11Connection> connection;
};
