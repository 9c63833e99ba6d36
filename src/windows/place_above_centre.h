#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of `size` stands centred across `available` (a screen's available geometry) and
// 70 points above its middle. The area's own origin is added, so a screen that does not begin at
// (0, 0) gets the window on it too.
QPoint aboveCentre(const QRect& available, const QSize& size);

// Moves the window there on the screen it is on; a window on no screen keeps its place.
void placeAboveCentre(QWidget& window);
