/*
 * Turns a screen's available area and a window's frame size into a top-left corner, then moves the
 * window there.
 */
#include "windows/place_above_centre.h"

#include <QScreen>
#include <QWidget>

// A 400 by 300 window on a 1440 by 900 area at (0, 25) goes to x = 520, y = 25 + 300 - 70 = 255.
QPoint aboveCentre(const QRect& available, const QSize& size) {
  return {available.x() + (available.width() - size.width()) / 2,
          available.y() + (available.height() - size.height()) / 2 - 70};
}

void placeAboveCentre(QWidget& window) {
  if (const QScreen* screen = window.screen()) {
    window.move(aboveCentre(screen->availableGeometry(), window.frameGeometry().size()));
  }
}
