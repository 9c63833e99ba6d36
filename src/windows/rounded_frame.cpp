#include "windows/rounded_frame.h"

#include <QPainter>

RoundedFrame::RoundedFrame(QColor border, qreal radius, QWidget* parent)
    : QWidget(parent), border(border), radius(radius) {
}

void RoundedFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(border, 1));
  painter.setBrush(Qt::NoBrush);
  // Half a pixel in, so the one-pixel line lies on whole pixels.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
