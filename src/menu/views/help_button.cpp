/*
 * Paints a small round button by hand from palette colours, in layers from back to front: shadow,
 * fill, outline, text. Clicks arrive through Qt's own clicked signal and are passed to the stored
 * action.
 */
#include "menu/views/help_button.h"

#include <QFont>
#include <QPainter>
#include <QPalette>

HelpButton::HelpButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action(std::move(action)) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
  setText(QStringLiteral("?"));
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Calling an empty std::function throws, so a button made without an action simply does
    // nothing.
    if (this->action) {
      this->action();
    }
  });
}

QSize HelpButton::sizeHint() const {
  // One point of room on every side for the shadow.
  return {diameter + 2, diameter + 2};
}

void HelpButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  // Centred in the widget: at 16 by 16 the 14-wide circle starts at (1, 1), and the shadow, grown
  // by 1 on each side, just reaches the edges.
  const QRectF circle((width() - diameter) / 2.0, (height() - diameter) / 2.0, diameter, diameter);

  QColor shadow = colours.color(QPalette::Mid);
  shadow.setAlphaF(0.3F);
  painter.setPen(Qt::NoPen);
  painter.setBrush(shadow);
  painter.drawEllipse(circle.adjusted(-1, -1, 1, 1));

  QColor fill = colours.color(isDown() ? QPalette::Midlight : QPalette::Button);
  fill.setAlphaF(0.7F);
  painter.setBrush(fill);
  painter.drawEllipse(circle);

  const double lineWidth = 0.5;
  QPen outline(colours.color(QPalette::Mid), lineWidth);
  outline.setMiterLimit(10);
  painter.setPen(outline);
  painter.setBrush(Qt::NoBrush);
  // A pen straddles its path, so the circle shrinks by half the line width, 0.25 a side, to keep
  // the stroke inside the fill's edge.
  painter.drawEllipse(
      circle.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2));

  QFont font = this->font();
  font.setPixelSize(12);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.setPen(colours.color(QPalette::WindowText));
  painter.drawText(circle, Qt::AlignCenter, text());
}
