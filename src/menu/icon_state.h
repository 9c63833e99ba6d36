#pragma once

#include "base/text/version_number.h"

#include <QString>

#include <optional>

// What the status item shows, decided from the state before anything is drawn: the busy image,
// the static icon, or the version text with or without the logo of an icon type.
struct IconState {
  enum class Kind { busy, staticIcon, text, textWithLogo };

  Kind kind = Kind::busy;
  // The version text (text, textWithLogo).
  QString text;
  // The stored icon type ("php", "elephant", or anything else the drawing falls back from).
  QString iconType;

  // The first rule that applies wins: busy, the dynamic icon off (or no version to show), the
  // full version, else major.minor; the icon type "none" draws the text alone.
  static IconState choose(bool busy, bool dynamicIcon, bool fullVersion,
                          const std::optional<VersionNumber>& version, const QString& iconType);

  bool operator==(const IconState&) const = default;
};
