#pragma once

#include <QRegularExpression>
#include <QString>

// A compiled pattern that reads text the way the platform's own regular expressions do: "." stops
// at every line terminator (U+000A to U+000D, U+0085, U+2028, U+2029), not only at a line feed,
// and "\d" takes the decimal digits of every script. PCRE2's defaults differ on both counts, and
// version texts come from command output and files where either can turn up.
//
// The result is compiled at once, so one instance may be matched from several threads.
QRegularExpression platformRegex(const QString& pattern);
