#pragma once

#include <QString>

#include <compare>

// Orders two dotted version texts: the one with fewer components is padded with ".0" components,
// then runs of digits compare by their numeric value and every other character by its value.
// 8.10 is newer than 8.9; 2.16 and 2.16.0 are the same. `less` means `lhs` is the older one.
std::strong_ordering versionCompare(const QString& lhs, const QString& rhs);
