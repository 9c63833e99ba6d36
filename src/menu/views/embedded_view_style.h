#pragma once

#include <QColor>

class QWidget;

// The touches every embedded view of the menu shares.
class EmbeddedViewStyle {
public:
  EmbeddedViewStyle() = delete;

  // Fills the view with the debug paint colour when it is not clear (the debugging variable was
  // set); otherwise the view stays see-through.
  static void paintDebugBackground(QWidget& view);
  static void setTextColour(QWidget& view, const QColor& colour);
};
