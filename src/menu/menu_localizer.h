#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Turns a localisation key, used as a format with `arguments` (none for a plain text), into the
// text a menu entry shows. The application uses the string table; tests use one that writes the
// key and its arguments, so a layout can be compared exactly.
using MenuLocalizer = std::function<QString(const QString& key, const QStringList& arguments)>;

// The application's string table (localized()).
MenuLocalizer stringTableLocalizer();
