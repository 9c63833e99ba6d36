#pragma once

#include <QtCore/qnamespace.h>
#include <QOperatingSystemVersion>
#include <QString>
#include <QStringList>

// Where macOS and Linux differ, the difference is written down here and nowhere else.
// Chosen at compile time.
namespace PlatformDialect {

#if defined(Q_OS_MACOS)
inline constexpr bool isMacOS = true;
#else
inline constexpr bool isMacOS = false;
#endif

// The shell that runs every command line with "--noprofile -norc --login -c". Debian's /bin/sh
// is dash, which rejects those options, so Linux uses bash.
inline QString commandShell() {
  return isMacOS ? QStringLiteral("/bin/sh") : QStringLiteral("/bin/bash");
}

// The options of `ln` that replace an existing link (to a folder too) instead of following it.
inline QString symlinkReplaceOptions() {
  return isMacOS ? QStringLiteral("-sF") : QStringLiteral("-sfn");
}

// The arguments that make sed edit in place without a backup: GNU sed (Homebrew's gsed, or
// Linux's sed) follows symbolic links so a linked ini file keeps its link; BSD sed needs an empty
// suffix argument.
inline QStringList sedInPlaceOptions(bool gnuSed) {
  if (gnuSed) {
    return {QStringLiteral("-i"), QStringLiteral("--follow-symlinks")};
  }
  return {QStringLiteral("-i"), QString()};
}

// The system's own sed is GNU sed on Linux and BSD sed on macOS.
inline constexpr bool systemSedIsGnu = !isMacOS;

// The folder of sudo's drop-in rules, which the start-up reads to see that Homebrew and Valet may
// run without a password. macOS keeps /etc under /private; Linux has it at the root.
inline QString sudoersFolder() {
  return isMacOS ? QStringLiteral("/private/etc/sudoers.d") : QStringLiteral("/etc/sudoers.d");
}

// The system's temporary folder as macOS names it when links are resolved, or Linux's own.
inline QString temporaryFolder() {
  return isMacOS ? QStringLiteral("/private/tmp") : QStringLiteral("/tmp");
}

// Whether the desktop calls its preferences windows "Settings": macOS does from version 13 on,
// and the Linux desktops do. Takes the running system so that both answers can be tested.
inline bool preferencesAreCalledSettings(
    const QOperatingSystemVersion& system = QOperatingSystemVersion::current()) {
  if (system.type() == QOperatingSystemVersion::MacOS) {
    return system >= QOperatingSystemVersion(QOperatingSystemVersion::MacOS, 13);
  }
  return true;
}

// The command line that shows a folder in the desktop's file manager; `quotedPath` is one quoted
// shell word.
inline QString openFolderCommand(const QString& quotedPath) {
  return (isMacOS ? QStringLiteral("open ") : QStringLiteral("xdg-open ")) + quotedPath;
}

// The command line that opens a terminal window in a folder. On Linux the terminal is started in
// a session of its own, so the command ends without waiting for the window to close.
inline QString openTerminalCommand(const QString& quotedPath) {
  if (isMacOS) {
    return QStringLiteral("open -b com.apple.terminal ") + quotedPath;
  }
  return QStringLiteral("cd -- ") + quotedPath +
         QStringLiteral(" && setsid -f x-terminal-emulator >/dev/null 2>&1");
}

// The Qt modifiers of the Mac's command and control keys. Qt on macOS reports command as Control
// and control as Meta; Linux desktops have no command key, and Super (Meta to Qt) stands in for it.
inline constexpr Qt::KeyboardModifier commandModifier =
    isMacOS ? Qt::ControlModifier : Qt::MetaModifier;
inline constexpr Qt::KeyboardModifier controlModifier =
    isMacOS ? Qt::MetaModifier : Qt::ControlModifier;

}  // namespace PlatformDialect
