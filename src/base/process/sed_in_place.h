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

// Replaces every line of `file` that equals `line` as a whole with `replacement`, in place; a
// line that merely contains `line` stays as it is. The same literal texts, sed and reporting as
// sedInPlace.
void sedReplaceWholeLines(const QString& file, const QString& line, const QString& replacement);

// The command line sedReplaceWholeLines runs.
QString sedReplaceWholeLinesCommandLine(const QString& file, const QString& line,
                                        const QString& replacement);

// `search` as a basic regular expression that matches exactly that text.
QString sedLiteralPattern(const QString& search);
// `replacement` as sed replacement text that inserts exactly that text.
QString sedLiteralReplacement(const QString& replacement);
