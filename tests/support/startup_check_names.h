/*
 * Supplies a fixed, ordered list of check names, built on the first call and handed out by
 * reference from then on.
 */
#pragma once

#include <QStringList>

// The names the start-up logs for its thirteen environment checks, in their order.
inline const QStringList& startupCheckNames() {
  // A function-local static is initialised once, even when several threads race to the first call,
  // and lives until the program ends, so the reference returned stays valid.
  static const QStringList names = {
      QStringLiteral("`/usr/local/bin/brew` exists"),
      QStringLiteral("`/usr/local/bin/php` exists"),
      QStringLiteral("`ls /usr/local/opt | grep php` returned php result"),
      QStringLiteral("`valet` binary exists"),
      QStringLiteral("`/etc/sudoers.d/brew` contains brew"),
      QStringLiteral("`/etc/sudoers.d/valet` contains valet"),
      QStringLiteral("`sudo /usr/local/bin/brew services info` JSON loaded"),
      QStringLiteral("`.config/valet` not empty (Valet installed)"),
      QStringLiteral("`config.json` was valid"),
      QStringLiteral("`env: node` issue does not apply"),
      QStringLiteral("`no global composer issues"),
      QStringLiteral("`valet --version` was loaded"),
      QStringLiteral("valet version is supported"),
  };
  return names;
}
