#pragma once

#include <QColor>
#include <QIcon>

// The symbol images of the services grid, drawn so that they scale to any size.
class StatusSymbols {
public:
  StatusSymbols() = delete;

  static QIcon checkmark(const QColor& colour);
  static QIcon xmark(const QColor& colour);
  // A filled circle, the status line's light.
  static QPixmap dot(const QColor& colour, int side);
};
