#pragma once

#include "menu/status_icon_state.h"

#include <QIcon>
#include <QImage>
#include <QString>

// The status item's picture, the one entry point of the menu controller:
//
//   const StatusIconState state = StatusIconState::current();
//   trayIcon->setIcon(statusIcon(state));
//   trayIcon->setToolTip(statusToolTip(state));
//
// Main thread: the drawing uses fonts and painters.

// The picture as drawn for the menu bar (busy or static image, or the version text with or
// without its logo), black on clear.
QImage statusImage(const StatusIconState& state);

// That picture fitted to this platform's tray.
QIcon statusIcon(const StatusIconState& state);

// The tool tip: the linked PHP's full version, or what the item stands for while it is busy.
QString statusToolTip(const StatusIconState& state);
