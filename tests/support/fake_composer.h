#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A folder with an executable "composer" shell script of the test's own making.
class FakeComposer {
public:
  // `body` is the script after its "#!/bin/sh" line.
  explicit FakeComposer(const QString& body) {
    QFile script(path());
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QString path() const { return folder.filePath(QStringLiteral("composer")); }
  // A file beside the script, for scripts that leave or wait for marks.
  QString file(const QString& name) const { return folder.filePath(name); }

private:
  QTemporaryDir folder;
};
