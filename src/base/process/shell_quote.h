#pragma once

#include <QString>

// The one way a value from outside the program enters a shell command line: as exactly one
// single-quoted word, an inner ' written as '\''.
QString shellQuote(const QString& value);
