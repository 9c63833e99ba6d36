#include "menu/icon/menu_bar_image_generator.h"

#include "base/log.h"
#include "base/settings/preferences.h"
#include "menu/icon/menu_bar_icon_type.h"
#include "platform/png_images.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

namespace {

QFont versionFont() {
  QFont font = QGuiApplication::font();
  font.setPixelSize(14);
  font.setWeight(QFont::Medium);
  return font;
}

QImage clearCanvas(int width, int height, qreal scale = 1) {
  QImage image(std::max(qRound(width * scale), 1), std::max(qRound(height * scale), 1),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

QImage MenuBarImageGenerator::renderText(const QString& text, qreal scale) {
  const QFont font = versionFont();
  const QSizeF measured = QFontMetricsF(font).size(Qt::TextSingleLine, text);
  const int width = static_cast<int>(measured.width() + 4);
  const int height = static_cast<int>(measured.height());
  QImage image = clearCanvas(width, height, scale);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // 0.5 points above the bottom: the text's box is lifted by half a point.
  painter.drawText(QRectF(2, -0.5, width, height), Qt::AlignLeft | Qt::AlignTop, text);
  return image;
}

void MenuBarImageGenerator::loadVersionFont(qreal scale) {
  static bool loaded = false;
  if (!loaded) {
    renderText(QStringLiteral("0123456789."), scale);
    loaded = true;
  }
}

QImage MenuBarImageGenerator::renderTextWithLogo(const QString& text) {
  return renderTextWithLogo(text,
                            Preferences::shared().cachedString(PreferenceName::iconTypeToDisplay));
}

QImage MenuBarImageGenerator::renderTextWithLogo(const QString& text,
                                                 const std::optional<QString>& iconType) {
  const QImage textImage = renderText(text);
  const QImage logo = logoFor(iconType);
  const int textWidth = textImage.width();
  const int width = logo.width() + logoTextGap + textWidth;
  QImage image = clearCanvas(width, logoCanvasHeight);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The two never overlap and the canvas starts clear, where overlaying a picture is the same as
  // drawing it over; drawing over keeps every pixel exactly as it was drawn.
  // Right-aligned at its own width, stretched from its own height to the canvas's.
  painter.drawImage(QRectF(width - textWidth, 0, textWidth, logoCanvasHeight), textImage,
                    QRectF(textImage.rect()));
  // At the left edge at its own size, standing on the bottom.
  painter.drawImage(QPointF(0, logoCanvasHeight - logo.height()), logo);
  return image;
}

QImage MenuBarImageGenerator::asset(const QString& name) {
  return PngImages::read(QStringLiteral(":/icons/") + name + QStringLiteral(".png"))
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage MenuBarImageGenerator::logoFor(const std::optional<QString>& iconType) {
  const std::optional<MenuBarIcon> type =
      iconType ? menuBarIconFromRawValue(*iconType) : std::nullopt;
  const std::optional<QString> name = type ? logoAssetName(*type) : std::nullopt;
  if (!name) {
    // A value edited by hand (or "none" asked for a logo) names no image: the default logo.
    Log::warning(QStringLiteral("Invalid icon type found, using the default"));
    return asset(*logoAssetName(MenuBarIcon::iconPhp));
  }
  return asset(*name);
}
