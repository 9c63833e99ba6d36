#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "support/fixtures_dir.h"

// The bytes of a file under tests/fixtures/, given by its path there ("homebrew/php_info.json").
inline QByteArray readFixture(const QString& path) {
  QFile file(QStringLiteral(CORVANE_FIXTURES_DIR "/") + path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "missing fixture " << path.toStdString();
  return file.readAll();
}
