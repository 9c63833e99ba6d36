/*
 * Starts a private X server, with a tray host on request, and drives the windows on it by running
 * command-line tools. The constructor tries display numbers until a server holds, and leaves no
 * server behind when the tray host fails to show its panel. Queries and input go through one
 * blocking helper that sets DISPLAY for the tool, and waiting is done by polling. Both process ids
 * are -1 when there is nothing to end, which makes ending the display repeatable.
 */
#include "virtual_display.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the program detached, so it outlives the local QProcess and has to be stopped through its
// pid. A failed start gives -1, which `end` ignores.
pid_t spawn(const QString& program, const QStringList& arguments, const QString& display) {
  qint64 pid = 0;
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  process.setProcessEnvironment(environment);
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.setStandardInputFile(QProcess::nullDevice());
  return process.startDetached(&pid) ? static_cast<pid_t>(pid) : -1;
}

void end(pid_t pid) {
  // Zero or a negative pid would make kill() signal a whole process group or every process it may
  // reach.
  if (pid <= 0) {
    return;
  }
  kill(pid, SIGTERM);
  // Allows about two seconds (100 pauses of 20 ms) after SIGTERM before resorting to SIGKILL.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

std::optional<QString> VirtualDisplay::unavailableReason(bool withTray) {
  QStringList programs = {QStringLiteral("Xvfb"), QStringLiteral("xdotool"),
                          QStringLiteral("import")};
  if (withTray) {
    programs << QStringLiteral("trayer");
  }
  // Reports the first missing program only; the tray host counts only when a tray is wanted.
  for (const auto& program : programs) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
      return program + QStringLiteral(" is not installed (scripts/bootstrap installs it)");
    }
  }
  return std::nullopt;
}

VirtualDisplay::VirtualDisplay(bool withTray) {
  // Every test process has a /tmp of its own, but X's abstract sockets are shared with the other
  // tests running at the same time: start from a number of this process and move on when taken.
  const int first = 100 + static_cast<int>(getpid() % 500);
  // Tries at most twenty numbers. For pid 1234, 1234 % 500 is 234, so the range is :334 to :353.
  for (int number = first; number < first + 20 && serverPid <= 0; ++number) {
    display = QStringLiteral(":%1").arg(number);
    QStringList arguments{display,
                          QStringLiteral("-screen"),
                          QStringLiteral("0"),
                          QStringLiteral("1280x800x24"),
                          QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")};
    // A server resets when its last client leaves, and one connecting meanwhile fails: the tray
    // host, still connecting while the wait for its panel looks and leaves, would fail so. Without
    // a tray the server resets as a user's own does, which the application has to cope with.
    if (withTray) {
      arguments << QStringLiteral("-noreset");
    }
    const pid_t pid = spawn(QStringLiteral("Xvfb"), arguments, display);
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    bool ended = false;
    // Generous: a busy machine can take seconds to start a server.
    for (int attempt = 0; attempt < 800 && !QFile::exists(socket) && !ended; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      ended = waitpid(pid, nullptr, WNOHANG) == pid;
    }
    // The socket file shows that the server is listening; a server already seen to end is passed
    // over for the next number.
    if (QFile::exists(socket) && !ended) {
      serverPid = pid;
    } else if (!ended) {
      // Neither listening nor gone after some 20 seconds: it is stopped before another number is
      // tried, so that it does not linger.
      end(pid);
    }
  }
  if (serverPid <= 0) {
    return;
  }
  if (withTray) {
    trayPid = spawn(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"),
                     QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("32"),
                     QStringLiteral("--transparent"), QStringLiteral("false")},
                    display);
    // Its panel shows once it holds the tray: an application started before then has none.
    if (!waitForNewWindow(trayPid, {}, 20000)) {
      // A display without the requested tray counts as not started, so the server goes too and
      // `started()` turns false.
      end(trayPid);
      trayPid = -1;
      end(serverPid);
      serverPid = -1;
    }
  }
}

VirtualDisplay::~VirtualDisplay() {
  endServer();
}

void VirtualDisplay::endServer() {
  // The tray host goes before the server it is connected to. Each member is reset as its pid is
  // handed over, so the destructor finds nothing left after an explicit call.
  end(std::exchange(trayPid, -1));
  end(std::exchange(serverPid, -1));
}

// Blocks for up to ten seconds. Output is returned even on failure, so a caller that must tell an
// empty answer from a failed tool passes `ok`.
QString VirtualDisplay::run(const QString& program, const QStringList& arguments, bool* ok) const {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  const bool finished = process.waitForFinished(10000);
  // Also reached when the program could not be started, in which case there is nothing to kill.
  if (!finished) {
    process.kill();
    process.waitForFinished();
  }
  if (ok != nullptr) {
    *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// xdotool prints one window id per line; skipping empty parts keeps the final newline from adding
// an empty id. A failed search looks the same as no windows.
QStringList VirtualDisplay::windowsOf(qint64 pid) const {
  return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(pid)})
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::optional<QString> VirtualDisplay::waitForNewWindow(qint64 pid, const QStringList& except,
                                                        int timeoutMilliseconds) const {
  // Only the pauses are counted, not the time the searches take: 20000 means 400 looks and a
  // somewhat longer wait. A timeout of zero does not look at all.
  for (int waited = 0; waited < timeoutMilliseconds; waited += 50) {
    for (const auto& window : windowsOf(pid)) {
      if (!except.contains(window)) {
        return window;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

bool VirtualDisplay::pressKeys(const QString& window, const QStringList& keys) const {
  bool ok = false;
  // One xdotool call does both steps, and `--sync` holds back the keys until the window has the
  // focus.
  run(QStringLiteral("xdotool"),
      QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                  QStringLiteral("key")} +
          keys,
      &ok);
  return ok;
}

QString VirtualDisplay::sizeOf(const QString& window) const {
  const QString answer =
      run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
  const qsizetype at = answer.indexOf(QLatin1String("Geometry: "));
  // The marker is 10 characters long, so "Geometry: 24x32" gives "24x32".
  return at < 0 ? QString() : answer.mid(at + 10).section(QLatin1Char('\n'), 0, 0).trimmed();
}

bool VirtualDisplay::click(const QString& window) const {
  bool ok = false;
  run(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("--sync"),
       QStringLiteral("6"), QStringLiteral("6"), QStringLiteral("click"), QStringLiteral("1")},
      &ok);
  return ok;
}

bool VirtualDisplay::clickAt(const QString& window, int x, int y, int button) const {
  bool ok = false;
  // The coordinates count from the window's own corner, and `--sync` lets the pointer arrive
  // before the button is pressed.
  run(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("--sync"),
       QString::number(x), QString::number(y), QStringLiteral("click"), QString::number(button)},
      &ok);
  return ok;
}

bool VirtualDisplay::typeKeys(const QStringList& keys) const {
  bool ok = false;
  // No window is focused here, as that could take the keyboard from an open menu. The 80 ms delay
  // spaces the keys out.
  run(QStringLiteral("xdotool"),
      QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + keys,
      &ok);
  return ok;
}

bool VirtualDisplay::screenshot(const QString& path) const {
  bool ok = false;
  run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}, &ok);
  return ok;
}

std::optional<QString> VirtualDisplay::trayIconOf(qint64 pid) const {
  const QDeadlineTimer deadline(std::chrono::seconds(20));
  while (!deadline.hasExpired()) {
    for (const QString& window : windowsOf(pid)) {
      const QString size = sizeOf(window);
      // Tells the icon from ordinary windows by width alone: "24x32" gives 24 and passes,
      // "800x600" does not. The empty check matters because an empty size would convert to 0 and
      // pass as well.
      if (!size.isEmpty() && size.section(QLatin1Char('x'), 0, 0).toInt() <= 64) {
        return window;
      }
    }
    QThread::msleep(50);
  }
  return std::nullopt;
}

QByteArray VirtualDisplay::leakOptionsOnADisplay() {
  const QString suppressions = QStringLiteral("/tmp/dbus-leak.supp");
  // The file is closed when this function returns, so the rule is on disk before a caller can hand
  // the options to a process.
  QFile file(suppressions);
  if (file.open(QIODevice::WriteOnly)) {
    file.write("leak:libdbus-1.so\n");
  }
  return "suppressions=" + QFile::encodeName(suppressions);
}
