#pragma once

#include <QKeyEvent>

#include <X11/keysym.h>

#include <cstdint>

// A key press as Qt's xcb platform delivers it: the key symbol as the native virtual key (shift
// applied, so shift+P arrives as XK_P) and the X state as the native modifiers.
inline QKeyEvent x11KeyPress(std::uint32_t keysym, Qt::KeyboardModifiers modifiers = {},
                             bool autoRepeat = false, std::uint32_t xState = 0) {
  return QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, modifiers, 0, keysym, xState, QString(),
                   autoRepeat);
}

inline constexpr std::uint32_t xLockMask = 0x2;
