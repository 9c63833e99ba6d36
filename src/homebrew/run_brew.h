#pragma once

#include <QString>

// Runs one Homebrew command ("services restart nginx"), under sudo when asked, and ignores the
// outcome: callers that care read the changed state back. Blocks; run it in a background job.
// `command` is put on the command line as it stands, so any outside value in it must already be
// a shellQuote()d word.
void runBrew(const QString& command, bool sudo = false);

// The command line runBrew runs.
QString brewCommandLine(const QString& command, bool sudo);
