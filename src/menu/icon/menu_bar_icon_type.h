#pragma once

#include <QString>

#include <array>
#include <optional>

// The logos the status item can show beside the version text, in the order the preferences offer
// them; the value set of the "icon_type_to_display" setting.
enum class MenuBarIcon { iconPhp, iconElephant, noIcon };

// Every type, in the order above.
const std::array<MenuBarIcon, 3>& allMenuBarIcons();

// "php", "elephant", "none".
QString rawValue(MenuBarIcon icon);

// The type whose raw value is exactly `text` ("PHP" is none).
std::optional<MenuBarIcon> menuBarIconFromRawValue(const QString& text);

// The name of the type's logo image, "MenuBar_" and the raw value; none for the text alone.
std::optional<QString> logoAssetName(MenuBarIcon icon);
