#pragma once

#include <QString>

// Puts `home` in place of a leading "~" that stands alone or is followed by "/". A "~" anywhere
// else ("my~app", "php.ini~", "~user") is part of a name and stays.
QString expandTilde(const QString& path, const QString& home);
