#pragma once

#include "app/hotkey/key.h"

#include <cstdint>
#include <optional>

// The X keysym of a Mac key: the key the X server would report for it on a US layout. Zero
// (no symbol) for the function key, which X keyboards do not report.
std::uint32_t x11Keysym(Key key);

// The Mac key of an X keysym, the inverse of x11Keysym, with the upper-case letters (as shift
// gives them) read as their keys: what a recorded key press (QKeyEvent::nativeVirtualKey() on
// X11) is stored as. Nothing for a keysym no key has.
std::optional<Key> keyOfX11Keysym(std::uint32_t keysym);
