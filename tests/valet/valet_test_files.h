#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Writes `text` to `path`, making the folders on the way; executable when asked.
inline void writeTestFile(const QString& path, const QString& text, bool executable = false) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(text.toUtf8());
  file.close();
  if (executable) {
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                        QFileDevice::ExeOther);
  }
}

// A script that writes its arguments, each ended by a NUL byte, to `output` (whole, by a rename,
// so a reader never sees half of it) and then runs `then`.
inline QString argumentRecorderScript(const QString& output, const QString& then = {}) {
  return QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '") + output +
         QStringLiteral(".part' && mv '") + output + QStringLiteral(".part' '") + output +
         QStringLiteral("'\n") + then + QStringLiteral("\n");
}

// The arguments an argumentRecorderScript wrote.
inline QStringList recordedArguments(const QString& output) {
  QFile file(output);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  QStringList arguments;
  for (const QByteArray& argument : file.readAll().split('\0')) {
    arguments.append(QString::fromUtf8(argument));
  }
  arguments.removeLast();  // after the last NUL
  return arguments;
}
