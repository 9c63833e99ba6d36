#pragma once

#include <QString>

// Every command line leaves the program as UTF-8 bytes. A text holding half of a surrogate pair
// has no UTF-8 form: the conversion puts another character in its place, and the command would
// name something other than what was checked. Such a text must never become part of a command.
bool survivesUtf8(const QString& text);

// The text as it would arrive after the conversion, for showing it in a message.
QString afterUtf8(const QString& text);
