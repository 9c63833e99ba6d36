/*
 * Reduces a state to a picture kind, its text and its tool tip. The tool tip is worked out first
 * and apart from the picture, so it still names the full version when the picture is the static
 * icon or shows only major.minor.
 */
#include "menu/icon/status_icon_choice.h"

#include "base/text/localization.h"

namespace {

QString toolTipFor(const StatusIconState& state) {
  if (state.busy) {
    return localized(QStringLiteral("status_icon.tooltip_busy"));
  }
  if (!state.version) {
    return localized(QStringLiteral("status_icon.tooltip_no_version"));
  }
  return localized(QStringLiteral("status_icon.tooltip"), {state.version->fullText()});
}

}  // namespace

StatusIconChoice StatusIconChoice::decide(const StatusIconState& state) {
  StatusIconChoice choice;
  choice.toolTip = toolTipFor(state);
  if (state.busy) {
    choice.kind = Kind::busyImage;
    return choice;
  }
  // Without a readable version there is no text to draw; the static icon still shows something.
  if (!state.dynamicIcon || !state.version) {
    choice.kind = Kind::staticImage;
    return choice;
  }
  choice.text = state.fullVersion ? state.version->fullText() : state.version->shortText();
  // An absent icon type does not equal "none", so it goes on to the logo kind, where the drawing
  // falls back to the default logo.
  if (state.iconType == QStringLiteral("none")) {
    choice.kind = Kind::text;
    return choice;
  }
  choice.kind = Kind::textWithLogo;
  choice.iconType = state.iconType;
  return choice;
}

QString StatusIconChoice::assetName() const {
  switch (kind) {
    case Kind::busyImage:
      return QStringLiteral("StatusBarIcon");
    case Kind::staticImage:
      return QStringLiteral("StatusBarIconStatic");
    case Kind::text:
    case Kind::textWithLogo:
      break;
  }
  return {};
}
