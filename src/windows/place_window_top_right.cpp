/*
 * Works out a top-left corner from the primary screen's available area and the window's frame
 * size, then moves the window to it.
 */
#include "windows/place_window_top_right.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

constexpr int rightMargin = 20;
constexpr int topMargin = 40;

}  // namespace

// A 400 wide frame on a 1440 wide area at (0, 25) goes to x = 1440 - 400 - 20 = 1020, y = 25 + 40
// = 65.
QPoint topRightPosition(const QRect& available, const QSize& frame) {
  return {available.x() + available.width() - frame.width() - rightMargin,
          available.y() + topMargin};
}

void placeWindowTopRight(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  window.move(topRightPosition(screen->availableGeometry(), window.frameGeometry().size()));
}
