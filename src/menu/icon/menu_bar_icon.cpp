/*
 * Turns one state into the tray's icon and tool tip. StatusIconChoice picks the kind of picture,
 * MenuBarImageGenerator supplies it, and TrayIconFit adapts it to the platform. The icon and the
 * tool tip each decide anew from the state they are given, so a caller must pass both the same
 * snapshot to keep them in agreement.
 */
#include "menu/icon/menu_bar_icon.h"

#include "base/platform_dialect.h"
#include "menu/icon/menu_bar_image_generator.h"
#include "menu/icon/status_icon_choice.h"
#include "menu/icon/tray_icon_fit.h"

QImage statusImage(const StatusIconState& state) {
  const StatusIconChoice choice = StatusIconChoice::decide(state);
  switch (choice.kind) {
    case StatusIconChoice::Kind::busyImage:
    case StatusIconChoice::Kind::staticImage:
      return MenuBarImageGenerator::asset(choice.assetName());
    case StatusIconChoice::Kind::text:
      return MenuBarImageGenerator::renderText(choice.text);
    case StatusIconChoice::Kind::textWithLogo:
      break;
  }
  return MenuBarImageGenerator::renderTextWithLogo(choice.text, choice.iconType);
}

QImage trayPicture(const StatusIconState& state) {
  if constexpr (PlatformDialect::isMacOS) {
    return statusImage(state);
  }
  const StatusIconChoice choice = StatusIconChoice::decide(state);
  // The image kinds have no text to enlarge, so they take the same picture as the menu bar.
  if (choice.kind != StatusIconChoice::Kind::text &&
      choice.kind != StatusIconChoice::Kind::textWithLogo) {
    return statusImage(state);
  }
  QImage picture = MenuBarImageGenerator::renderText(choice.text, TrayIconFit::textScale);
  // A full version squeezed into the square is too small to read: the icon shows major.minor,
  // and the tool tip keeps the full version.
  if (state.version && !TrayIconFit::isLegibleInTray(picture)) {
    const QString shorter = state.version->shortText();
    // When the text is already major.minor, such as 8.1, drawing it again would give the same
    // picture.
    if (shorter != choice.text) {
      picture = MenuBarImageGenerator::renderText(shorter, TrayIconFit::textScale);
    }
  }
  return picture;
}

QIcon statusIcon(const StatusIconState& state) {
  return TrayIconFit::iconFor(trayPicture(state));
}

QString statusToolTip(const StatusIconState& state) {
  return StatusIconChoice::decide(state).toolTip;
}
