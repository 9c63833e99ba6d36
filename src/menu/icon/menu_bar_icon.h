#pragma once

#include "menu/icon/status_icon_state.h"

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

// What this platform's tray shows before the fit: the menu bar's picture on macOS. A square tray
// icon leaves no room for a logo beside the text, which would shrink the version below
// legibility, so there the version text is drawn alone, at four pixels a point so that the fit
// only ever scales it down. A full version that would still stand too small to read in the tray
// is drawn as major.minor; the tool tip names the full version.
QImage trayPicture(const StatusIconState& state);

// The tray's picture fitted to this platform's tray.
QIcon statusIcon(const StatusIconState& state);

// The tool tip: the linked PHP's full version, or what the item stands for while it is busy.
QString statusToolTip(const StatusIconState& state);
