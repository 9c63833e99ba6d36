#pragma once

#include "menu/icon/status_icon_state.h"

#include <QString>

#include <optional>

// Which picture the status item shows for a state, decided without drawing anything: the first
// rule that applies wins (busy, dynamic icon off, then the version as text, with the logo unless
// the icon type is "none").
struct StatusIconChoice {
  enum class Kind { busyImage, staticImage, text, textWithLogo };

  Kind kind = Kind::staticImage;
  // The version text for the two text kinds ("8.1" or "8.1.0"); empty otherwise.
  QString text;
  // The icon-type setting handed to the logo drawing, for textWithLogo.
  std::optional<QString> iconType;
  // The tool tip: the full version when there is one.
  QString toolTip;

  static StatusIconChoice decide(const StatusIconState& state);

  // "StatusBarIcon" or "StatusBarIconStatic" for the two image kinds; empty otherwise.
  QString assetName() const;

  bool operator==(const StatusIconChoice&) const = default;
};
