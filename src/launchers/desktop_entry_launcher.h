#pragma once

#include "launchers/application_launcher.h"
#include "launchers/desktop_entry.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <optional>

// Finds programs the freedesktop way: by a desktop entry in the applications folders of the XDG
// data folders (its Name or its file's id), or else by a command on the login PATH. Starts them
// with an argument list, never through a shell, in a session of their own.
class DesktopEntryLauncher : public ApplicationLauncher {
public:
  // Commands are looked up on the active shell's login PATH.
  DesktopEntryLauncher();
  // Commands are looked up in these folders (tests).
  explicit DesktopEntryLauncher(QStringList commandFolders);

  // "applications" under $XDG_DATA_HOME (default ~/.local/share), then under each folder of
  // $XDG_DATA_DIRS (default /usr/local/share:/usr/share), most important first.
  static QStringList applicationFolders();

  // The commands a program is known by on PATH: its usual ones for the well-known programs,
  // otherwise the name itself.
  static QStringList commandNames(const QString& name);

  // How to start the program of this name; nothing when none is found, or when the deadline
  // passes first.
  std::optional<ProgramLaunch> find(const QString& name, const QDeadlineTimer& deadline) const;

  bool isInstalled(const QString& name, std::chrono::milliseconds timeout) override;
  void open(const QString& name, const QString& path) override;

private:
  QStringList searchFolders() const;
  std::optional<QString> resolveProgram(const QString& word, const QStringList& folders) const;
  std::optional<ProgramLaunch> launchFor(const DesktopEntry& entry,
                                         const QStringList& folders) const;
  std::optional<ProgramLaunch> findDesktopEntry(const QString& name, const QStringList& folders,
                                                const QDeadlineTimer& deadline) const;
  std::optional<ProgramLaunch> findCommand(const QString& name, const QStringList& folders) const;

  std::optional<QStringList> fixedCommandFolders;
};
