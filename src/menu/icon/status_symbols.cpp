/*
 * Draws symbols in a given colour on transparent pixmaps: the two marks are paths stroked with one
 * shared pen, and the dot is a filled ellipse.
 */
#include "menu/icon/status_symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int canvas = 48;

QIcon stroked(const QColor& colour, const QPainterPath& path) {
  QPixmap pixmap(canvas, canvas);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen is 48 / 8 = 6 pixels wide. The marks' points stay at least 0.15 * 48 = 7.2 pixels from
  // the edges, so the 3 pixels of pen beyond each point are not clipped.
  QPen pen(colour, canvas / 8.0);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.drawPath(path);
  return QIcon(pixmap);
}

}  // namespace

QIcon StatusSymbols::checkmark(const QColor& colour) {
  QPainterPath path;
  path.moveTo(canvas * 0.15, canvas * 0.55);
  path.lineTo(canvas * 0.4, canvas * 0.8);
  path.lineTo(canvas * 0.85, canvas * 0.2);
  return stroked(colour, path);
}

QIcon StatusSymbols::xmark(const QColor& colour) {
  QPainterPath path;
  path.moveTo(canvas * 0.2, canvas * 0.2);
  path.lineTo(canvas * 0.8, canvas * 0.8);
  // Moving without drawing starts a second stroke, so no line joins the two diagonals.
  path.moveTo(canvas * 0.8, canvas * 0.2);
  path.lineTo(canvas * 0.2, canvas * 0.8);
  return stroked(colour, path);
}

QPixmap StatusSymbols::dot(const QColor& colour, int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(0, 0, side, side));
  return pixmap;
}
