/*
 * Adapts a black-on-clear picture to the tray. On macOS it passes through as a mask; elsewhere its
 * visible part is found, tinted and scaled into a transparent square. The legibility check uses
 * the same bounds and scaling without drawing, so it judges the proportions the final icon will
 * have.
 */
#include "menu/icon/tray_icon_fit.h"

#include "base/platform_dialect.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

QImage TrayIconFit::tinted(const QImage& drawn, const QColor& colour) {
  QImage image = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  // SourceIn takes the fill's colour but multiplies it by the alpha already there, so the soft
  // edges of the glyphs survive.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), colour);
  return image;
}

QImage TrayIconFit::fitSquare(const QImage& drawn, const QColor& colour, int side) {
  QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  const QRect visible = visibleBounds(drawn);
  if (visible.isEmpty()) {
    return square;
  }
  // A visible part of 120 by 40 in a side of 64 becomes 64 by 21.3, and is placed 21.3 from the
  // top.
  const QSizeF fitted = QSizeF(visible.size()).scaled(QSizeF(side, side), Qt::KeepAspectRatio);
  const QRectF target((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted.width(),
                      fitted.height());
  QPainter painter(&square);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QImage source = tinted(drawn, colour);
  // Fitted by its pixels, whatever their ratio to points.
  source.setDevicePixelRatio(1);
  painter.drawImage(target, source, QRectF(visible));
  return square;
}

qreal TrayIconFit::fittedHeight(const QImage& drawn, int side) {
  const QRect visible = visibleBounds(drawn);
  if (visible.isEmpty()) {
    return 0;
  }
  return QSizeF(visible.size()).scaled(QSizeF(side, side), Qt::KeepAspectRatio).height();
}

bool TrayIconFit::isLegibleInTray(const QImage& drawn) {
  // At the tray side of 22, a visible part of 88 by 40 stands 10 high and passes the limit of 9;
  // one of 110 by 40 stands 8 high and fails.
  return fittedHeight(drawn) >= legibleTextHeight;
}

QRect TrayIconFit::visibleBounds(const QImage& drawn) {
  int left = drawn.width();
  int right = -1;
  int top = drawn.height();
  int bottom = -1;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if (qAlpha(drawn.pixel(x, y)) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) {
    return {};
  }
  // Both corners are inclusive, so a single visible pixel gives a rectangle of 1 by 1.
  return QRect(QPoint(left, top), QPoint(right, bottom));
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
