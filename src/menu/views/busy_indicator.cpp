/*
 * Draws a three-quarter arc that a timer turns step by step. Showing the widget starts the timer
 * and hiding it stops it, so a hidden indicator asks for no repaints.
 */
#include "menu/views/busy_indicator.h"

#include <QPainter>
#include <QPalette>
#include <QTimer>

BusyIndicator::BusyIndicator(int side, QWidget* parent)
    : QWidget(parent), side(side), timer(new QTimer(this)) {
  setFixedSize(side, side);
  timer->setInterval(80);
  connect(timer, &QTimer::timeout, this, [this] {
    // Twelve steps of 30 degrees at 80 ms make a full turn in 960 ms.
    angle = (angle + 30) % 360;
    update();
  });
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // About four tenths of the control's size, as the grid's other controls are.
  const double arcSide = side * 0.4;
  const QRectF arc((side - arcSide) / 2, (side - arcSide) / 2, arcSide, arcSide);
  QPen pen(palette().color(QPalette::WindowText), 1.5);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // drawArc counts in sixteenths of a degree and runs counter-clockwise for positive values, so
  // the minus sign makes the arc turn clockwise.
  painter.drawArc(arc, -angle * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent* event) {
  timer->start();
  QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
  timer->stop();
  QWidget::hideEvent(event);
}
