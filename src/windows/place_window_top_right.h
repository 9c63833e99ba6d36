#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of outer size `frame` goes in the top-right corner of a screen's available area
// `available`: its right edge 20 points inside the area's right edge, its top edge 40 points
// below the area's top. The area's own origin counts, so a screen that does not start at (0, 0)
// gets the window on itself.
QPoint topRightPosition(const QRect& available, const QSize& frame);

// Moves `window` there on the primary screen; nothing happens without a screen.
void placeWindowTopRight(QWidget& window);
