#pragma once

#include <QString>

// Runs the command with "/bin/sh -c" (no login shell, no Homebrew PATH, no exports) and returns
// its standard output. Blocks the calling thread; the exit status is not looked at.
QString runShellSynchronously(const QString& command);
