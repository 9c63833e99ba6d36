#pragma once

#include <QString>

// The user-visible text for a key of the application's string table.
QString localized(const QString& key);
