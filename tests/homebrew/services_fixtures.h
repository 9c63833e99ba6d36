#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "support/fixtures.h"

#include <gtest/gtest.h>

// The bytes of a file under tests/fixtures/services/.
inline QByteArray servicesFixture(const char* name) {
  return readFixture(QStringLiteral("services/") + QLatin1String(name));
}
