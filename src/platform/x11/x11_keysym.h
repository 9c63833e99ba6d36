#pragma once

#include "app/key.h"

#include <cstdint>

// The X keysym of a Mac key: the key the X server would report for it on a US layout. Zero
// (no symbol) for the function key, which X keyboards do not report.
std::uint32_t x11Keysym(Key key);
