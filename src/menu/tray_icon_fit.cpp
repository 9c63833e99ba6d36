/*
 * Turns the drawn status picture into an icon for the platform. On macOS the picture is used as it
 * is and marked as a mask; elsewhere fitSquare centres it in a transparent square after tinted has
 * given it the palette's text colour.
 */
#include "menu/tray_icon_fit.h"

#include "base/platform_dialect.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

QImage TrayIconFit::tinted(const QImage& drawn, const QColor& colour) {
  QImage image = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  // SourceIn keeps the alpha of the drawing and replaces its colour, so only the shape survives.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), colour);
  return image;
}

QImage TrayIconFit::fitSquare(const QImage& drawn, const QColor& colour, int side) {
  QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  if (drawn.isNull() || drawn.width() <= 0 || drawn.height() <= 0) {
    return square;
  }
  // Scales to the longer side and centres the rest: a 44 by 22 drawing in a square of 22 becomes
  // 22 by 11, placed 5.5 from the top.
  const QSizeF fitted = QSizeF(drawn.size()).scaled(QSizeF(side, side), Qt::KeepAspectRatio);
  const QRectF target((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted.width(),
                      fitted.height());
  QPainter painter(&square);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, tinted(drawn, colour), QRectF(drawn.rect()));
  return square;
}

QIcon TrayIconFit::iconFor(const QImage& drawn) {
  if constexpr (PlatformDialect::isMacOS) {
    QIcon icon(QPixmap::fromImage(drawn));
    icon.setIsMask(true);
    return icon;
  }
  return QIcon(QPixmap::fromImage(fitSquare(drawn, trayColour())));
}

QColor TrayIconFit::trayColour() {
  return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}
