/*
 * Recolours widgets through their palettes: each function copies the palette, changes the roles it
 * needs and sets it back.
 */
#include "menu/views/embedded_view_style.h"

#include "windows/view_colors.h"

#include <QPalette>
#include <QWidget>

void EmbeddedViewStyle::paintDebugBackground(QWidget& view) {
  const QColor colour = ViewColors::debug();
  if (colour.alpha() == 0) {
    return;
  }
  QPalette palette = view.palette();
  palette.setColor(QPalette::Window, colour);
  view.setPalette(palette);
  // Without this Qt leaves a plain child widget's background unpainted, whatever its Window
  // colour.
  view.setAutoFillBackground(true);
}

void EmbeddedViewStyle::setTextColour(QWidget& view, const QColor& colour) {
  QPalette palette = view.palette();
  // Given no colour group, setColor() covers the disabled state too, so text in a disabled menu
  // entry keeps this colour.
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  view.setPalette(palette);
}
