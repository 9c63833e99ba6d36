/*
 * Loads a fixture file for the service tests and fails the running test when it cannot be opened.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The bytes of a file under tests/fixtures/services/.
inline QByteArray servicesFixture(const char* name) {
  QFile file(QStringLiteral(CORVANE_FIXTURES_DIR "/services/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing fixture " << name;
  return file.readAll();
}
