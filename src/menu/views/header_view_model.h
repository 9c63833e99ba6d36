#pragma once

#include <QString>

// What a section heading of the menu shows: the caller's (localised) text, upper-cased, on one
// line 24 points high.
struct HeaderViewModel {
  QString text;

  QString displayText() const { return text.toUpper(); }

  static constexpr int height = 24;
  // The version heading at the top of the menu is at least this wide.
  static constexpr int versionHeaderMinimumWidth = 280;
  static constexpr int leadingInset = 14;
  static constexpr int fontPixelSize = 12;
};
