#pragma once

#include "fake_homebrew.h"

#include <QFile>

// A machine this program has repaired before has no default PHP-FPM pools left: the start-up then
// repairs nothing, and no repair holds the PHP versions busy after "ready".
inline void moveDefaultPoolsAside() {
  for (const auto& version : FakeHomebrew::versions()) {
    const QString pool = FakeHomebrew::etcPath(version.majorMinor) + QStringLiteral("/php-fpm.d/");
    QFile::rename(pool + QStringLiteral("www.conf"),
                  pool + QStringLiteral("www.conf.disabled-by-corvane"));
  }
}
