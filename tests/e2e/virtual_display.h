#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <optional>

// A virtual X display (Xvfb) of one test, optionally with a tray host (trayer), driven with
// xdotool and photographed with ImageMagick's import. Ended by its destructor.
class VirtualDisplay {
public:
  // Why a virtual display cannot be started here (a program is missing); nothing when it can.
  static std::optional<QString> unavailableReason(bool withTray);
  // LSAN_OPTIONS for a sanitizer build's Corvane on an X display: there the system's D-Bus
  // library keeps one allocation to the end, in frames of its own, and the leak checker is told
  // so; it still reports anything else.
  static QByteArray leakOptionsOnADisplay();

  explicit VirtualDisplay(bool withTray = false);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool started() const { return serverPid > 0; }
  // Ends the X server (and the tray) now, as a logout or a crash of the server would.
  void endServer();
  // ":77".
  const QString& name() const { return display; }

  // The visible windows of a process, as xdotool finds them.
  QStringList windowsOf(qint64 pid) const;
  // Waits until the process shows a window other than those in `except`; the new one.
  std::optional<QString> waitForNewWindow(qint64 pid, const QStringList& except,
                                          int timeoutMilliseconds = 10000) const;
  // Focuses the window and types the keys ("Return", "shift+Tab") one after another.
  bool pressKeys(const QString& window, const QStringList& keys) const;
  // The process's status item: its small window in the tray, waited for up to three seconds.
  std::optional<QString> trayIconOf(qint64 pid) const;
  // The size of a window, as "24x32"; empty when it has none.
  QString sizeOf(const QString& window) const;
  // Clicks the first mouse button in the window, a few pixels in from its top left corner.
  bool click(const QString& window) const;
  // Clicks `button` (1 the first, 3 the context menu's) at a point of the window.
  bool clickAt(const QString& window, int x, int y, int button) const;
  // Types the keys to whatever has the keyboard now (an open menu holds it).
  bool typeKeys(const QStringList& keys) const;
  // Saves the whole screen as PNG.
  bool screenshot(const QString& path) const;

private:
  QString run(const QString& program, const QStringList& arguments, bool* ok = nullptr) const;

  QString display;
  pid_t serverPid = -1;
  pid_t trayPid = -1;
};
