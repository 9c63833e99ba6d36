#include "php/xdebug.h"

const QStringList& Xdebug::modes() {
  static const QStringList known = {
      QStringLiteral("develop"), QStringLiteral("coverage"), QStringLiteral("debug"),
      QStringLiteral("gcstats"), QStringLiteral("profile"),  QStringLiteral("trace"),
  };
  return known;
}

QStringList Xdebug::modesFromValue(const QString& value) {
  QStringList active;
  for (const QString& piece : value.split(QLatin1Char(','))) {
    if (modes().contains(piece)) {
      active.append(piece);
    }
  }
  return active;
}

QList<XdebugMenuItem> Xdebug::modeMenuItems(const QStringList& activeModes) {
  QList<XdebugMenuItem> items;
  for (const QString& mode : modes()) {
    items.append(XdebugMenuItem{mode, mode, activeModes.contains(mode)});
  }
  return items;
}
