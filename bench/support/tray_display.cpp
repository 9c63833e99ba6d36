/*
 * Brings up a virtual X server and then a tray host on it, both as detached processes, and takes
 * them down again. The constructor tries up to forty display numbers and keeps the first server
 * that comes up; the tray host is tried on that one only. A non-empty `display` marks success, so
 * it is set once the server answers and cleared when the tray host fails. Detached processes leave
 * no QProcess to wait on, so progress is polled: the processes by id, the server by a file it
 * writes, the panel by xdotool.
 */
#include "support/tray_display.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

QProcessEnvironment environmentFor(const QString& display) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  return environment;
}

// Started detached with this process no reaper of orphans for the moment, so the program's parent
// is the system's and not this process; -1 when it could not be started.
pid_t spawnDetached(const QString& program, const QStringList& arguments, const QString& display,
                    const QString& output) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setProcessEnvironment(environmentFor(display));
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(output);
  process.setStandardErrorFile(QProcess::nullDevice());
  int reaper = 0;
  // startDetached leaves the program orphaned at once, and an orphan goes to the nearest
  // subreaper. The flag must be off during the start, and its earlier value comes back whether or
  // not the start worked.
  prctl(PR_GET_CHILD_SUBREAPER, &reaper);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  qint64 pid = -1;
  const bool started = process.startDetached(&pid);
  prctl(PR_SET_CHILD_SUBREAPER, reaper);
  return started ? static_cast<pid_t>(pid) : -1;
}

// Running, and not a zombie that the system's reaper has yet to collect.
bool alive(pid_t pid) {
  // Signal 0 only asks whether the process exists. Ids of 0 and below are refused first, because
  // kill takes them for whole groups of processes.
  if (pid <= 0 || kill(pid, 0) != 0) {
    return false;
  }
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray fields = stat.readAll();
  // The name may itself hold spaces or brackets, so the last ')' is what counts. In "42 (Xvfb) Z
  // 1" it is at index 8, and the state letter at 10.
  const qsizetype nameEnd = fields.lastIndexOf(')');
  return nameEnd >= 0 && fields.mid(nameEnd + 2, 1) != "Z";
}

// Allows 250 waits of 20 ms, about 5 s, after SIGTERM before it turns to SIGKILL. An id of -1 is
// not alive, so a program that never started is passed over.
void end(pid_t pid) {
  if (!alive(pid)) {
    return;
  }
  kill(pid, SIGTERM);
  for (int attempt = 0; attempt < 250 && alive(pid); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (alive(pid)) {
    kill(pid, SIGKILL);
  }
}

// Whether a window of the class runs on the display, as xdotool finds it.
bool hasWindowOfClass(const QString& display, const QString& windowClass) {
  QProcess search;
  search.setProcessEnvironment(environmentFor(display));
  search.start(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--class"), windowClass});
  if (!search.waitForFinished(5000)) {
    search.kill();
    search.waitForFinished();
    return false;
  }
  return search.exitStatus() == QProcess::NormalExit && search.exitCode() == 0 &&
         !search.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

std::optional<QString> TrayDisplay::unavailableReason() {
  for (const char* program : {"Xvfb", "trayer", "xdotool"}) {
    if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty()) {
      return QLatin1String(program) +
             QStringLiteral(" is not installed (scripts/bootstrap installs it)");
    }
  }
  return std::nullopt;
}

TrayDisplay::TrayDisplay() {
  // Process 1234 starts at 100 + 34 and tries :134 to :173, so processes with different ids mostly
  // begin at different numbers.
  const int first = 100 + static_cast<int>(getpid() % 400);
  for (int number = first; number < first + 40; ++number) {
    if (startServer(number)) {
      if (!startTray()) {
        display.clear();
      }
      return;
    }
  }
  why = QStringLiteral("Xvfb found no free display from :%1 to :%2").arg(first).arg(first + 39);
}

TrayDisplay::~TrayDisplay() {
  // The tray host is a client of the server, so it goes first.
  end(trayPid);
  end(serverPid);
}

// Xvfb writes the display's number to -displayfd once it accepts clients, and ends at once when
// another server holds the display.
bool TrayDisplay::startServer(int number) {
  const QString name = QStringLiteral(":%1").arg(number);
  const QString written =
      QDir::temp().filePath(QStringLiteral("tray-display-%1-%2").arg(getpid()).arg(number));
  // Descriptor 1 is standard output, which goes to the file `written`.
  serverPid =
      spawnDetached(QStringLiteral("Xvfb"),
                    {name, QStringLiteral("-displayfd"), QStringLiteral("1"),
                     QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                    name, written);
  QByteArray shown;
  // Waits up to 10 s, less if the server ends. The newline shows that the number is complete.
  for (int attempt = 0; attempt < 400 && alive(serverPid); ++attempt) {
    QFile file(written);
    if (file.open(QIODevice::ReadOnly) && (shown = file.readAll()).contains('\n')) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  QFile::remove(written);
  if (alive(serverPid) && shown.trimmed() == QByteArray::number(number)) {
    display = name;
    return true;
  }
  end(serverPid);
  // Forgotten so that the destructor does not signal an id that may belong to another process by
  // then.
  serverPid = -1;
  return false;
}

bool TrayDisplay::startTray() {
  trayPid =
      spawnDetached(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"),
                     QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("32"),
                     QStringLiteral("--transparent"), QStringLiteral("false")},
                    display, QProcess::nullDevice());
  // The sleeps add up to 10 s, and the searches come on top.
  for (int attempt = 0; attempt < 100 && alive(trayPid); ++attempt) {
    if (hasWindowOfClass(display, QStringLiteral("trayer"))) {
      // The panel is mapped just before it claims the tray's selection.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  why = QStringLiteral("trayer did not show its panel on %1").arg(display);
  return false;
}
