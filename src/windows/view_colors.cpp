/*
 * Looks colours up by name in a fixed table and falls back to the application palette's text
 * colour. The accessors without arguments keep their first result in function statics, so a later
 * change of the environment does not reach them.
 */
#include "windows/view_colors.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>

namespace {

const QHash<QString, QColor>& palette() {
  static const QHash<QString, QColor> colours{
      {QStringLiteral("AppColor"), QColor(0x63, 0x5b, 0xd6)},
      {QStringLiteral("AppSecondary"), QColor(0x8a, 0x8a, 0x93)},
      {QStringLiteral("StatusColorRed"), QColor(0xe0, 0x45, 0x4b)},
      {QStringLiteral("StatusColorGreen"), QColor(0x2f, 0xa5, 0x6a)},
      {QStringLiteral("StatusColorYellow"), QColor(0xf0, 0xb2, 0x28)},
  };
  return colours;
}

}  // namespace

QColor ViewColors::appColor() {
  static const QColor colour = named(QStringLiteral("AppColor"));
  return colour;
}

QColor ViewColors::appSecondary() {
  static const QColor colour = named(QStringLiteral("AppSecondary"));
  return colour;
}

QColor ViewColors::debug() {
  static const QColor colour = debugColorFor(QProcessEnvironment::systemEnvironment());
  return colour;
}

QColor ViewColors::debugColorFor(const QProcessEnvironment& environment) {
  return environment.contains(QLatin1String(debugVariable)) ? QColor(Qt::yellow)
                                                            : QColor(Qt::transparent);
}

QColor ViewColors::named(const QString& name) {
  // The match is exact, case included: "appcolor" is not found. The fallback below is read from
  // the palette on each call, so it follows a change of the palette.
  const auto found = palette().constFind(name);
  if (found != palette().constEnd()) {
    return *found;
  }
  return QGuiApplication::palette().color(QPalette::Text);
}
