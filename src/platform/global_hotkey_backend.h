#pragma once

#include "app/ui_interfaces/global_hotkey_service.h"

#include <QString>

#include <memory>

// The global-shortcut service the desktop the application runs on offers: X11 key grabs under
// the "xcb" platform; on Wayland, offscreen and anything else a service that refuses every
// combination. Needs the running QGuiApplication.
std::shared_ptr<GlobalHotkeyService> makeGlobalHotkeyService();
// The same for a platform named as QGuiApplication::platformName() names it.
std::shared_ptr<GlobalHotkeyService> makeGlobalHotkeyService(const QString& platformName);
