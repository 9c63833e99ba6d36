#pragma once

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

}  // namespace PlatformDialect
