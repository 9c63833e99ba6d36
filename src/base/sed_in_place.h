#pragma once

#include <QString>

// Replaces every occurrence of `search` with `replacement` in `file`, in place. Both texts are
// literal: nothing in them can end the sed expression or add a flag or a command. Uses Homebrew's
// GNU sed when it is installed, otherwise the system's sed in its own dialect. Reports nothing;
// callers read the file back. Blocks; run it in a background job.
void sedInPlace(const QString& file, const QString& search, const QString& replacement);

// The command line sedInPlace runs.
QString sedInPlaceCommandLine(const QString& file, const QString& search,
                              const QString& replacement);

// `search` as a basic regular expression that matches exactly that text.
QString sedLiteralPattern(const QString& search);
// `replacement` as sed replacement text that inserts exactly that text.
QString sedLiteralReplacement(const QString& replacement);
