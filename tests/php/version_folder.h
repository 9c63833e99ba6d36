#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh folder laid out like a version's ini folder (etc/php/X.Y): the files named relative
// to it are made, with their folders.
class VersionFolder {
public:
  explicit VersionFolder(const QStringList& files = {}) {
    for (const QString& name : files) {
      write(name, "; made by the test\n");
    }
  }

  QString path() const { return root.path(); }
  QString path(const QString& name) const { return root.filePath(name); }
  QStringList paths(const QStringList& names) const {
    QStringList all;
    for (const QString& name : names) {
      all << path(name);
    }
    return all;
  }

  QString write(const QString& name, const QByteArray& content) const {
    const QString file = path(name);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    out.write(content);
    return file;
  }

private:
  QTemporaryDir root;
};
