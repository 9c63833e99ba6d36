#pragma once

#include <QString>

#include <sys/types.h>
#include <optional>

// A virtual X server (Xvfb) with a tray host (trayer) on it, for programs that are to run as they
// do on a desktop. The server takes the first free display from a number of this process on, so
// it never takes one that another X server on the machine holds. Both are started detached and
// not as this process's children, so the sandbox's clean-up of leftover children leaves them be;
// they end with the object.
class TrayDisplay {
public:
  // Why it cannot be started here (a program is missing); nothing when it can.
  static std::optional<QString> unavailableReason();

  TrayDisplay();
  ~TrayDisplay();
  TrayDisplay(const TrayDisplay&) = delete;
  TrayDisplay& operator=(const TrayDisplay&) = delete;

  // Empty when the server or the tray host did not start; `failure` then says why.
  const QString& name() const { return display; }
  const QString& failure() const { return why; }

private:
  bool startServer(int number);
  bool startTray();

  QString display;
  QString why;
  pid_t serverPid = -1;
  pid_t trayPid = -1;
};
