#pragma once

#include "menu/icon_state.h"

#include <QIcon>

// The status item's image for a state. One function, so the menu-bar icon drawing can take its
// place without touching the controller.
QIcon statusIcon(const IconState& state);
