/*
 * Maps the icon types to their setting values and image names. The reverse lookup walks the list
 * and compares forward mappings, so a new type needs an entry in both the list and the switch.
 */
#include "menu/icon/menu_bar_icon_type.h"

const std::array<MenuBarIcon, 3>& allMenuBarIcons() {
  static const std::array<MenuBarIcon, 3> all{MenuBarIcon::iconPhp, MenuBarIcon::iconElephant,
                                              MenuBarIcon::noIcon};
  return all;
}

QString rawValue(MenuBarIcon icon) {
  switch (icon) {
    case MenuBarIcon::iconPhp:
      return QStringLiteral("php");
    case MenuBarIcon::iconElephant:
      return QStringLiteral("elephant");
    case MenuBarIcon::noIcon:
      break;
  }
  return QStringLiteral("none");
}

std::optional<MenuBarIcon> menuBarIconFromRawValue(const QString& text) {
  for (const MenuBarIcon icon : allMenuBarIcons()) {
    if (rawValue(icon) == text) {
      return icon;
    }
  }
  return std::nullopt;
}

std::optional<QString> logoAssetName(MenuBarIcon icon) {
  if (icon == MenuBarIcon::noIcon) {
    return std::nullopt;
  }
  // The setting's value is part of the image name, so changing a raw value also changes which
  // image is looked up.
  return QStringLiteral("MenuBar_") + rawValue(icon);
}
