/*
 * Checks resolvingSymlinks twice: against a fake file system built from a table of files and
 * links, and against links made on disk through RealFileSystem. The fake reaches cases such as a
 * link to itself, while the disk test shows that relative targets resolve the same way there. A
 * path that can't be resolved is expected back as it came.
 */
#include "base/files/symlink_resolution.h"
#include "base/doubles/testable_file_system.h"
#include "base/files/real_file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SymlinkResolutionTest, ResolvesEveryLinkOnTheWayInMemory) {
  TestableFileSystem fileSystem(FakeFiles{
      {"/usr/local/opt/php@8.1", FakeFile::symlink("../Cellar/php@8.1/8.1.27")},
      {"/usr/local/Cellar/php@8.1/8.1.27/bin/php", FakeFile::binary()},
      {"/usr/local/opt/php", FakeFile::symlink("/usr/local/opt/php@8.1")},
      {"/usr/local/opt/loop", FakeFile::symlink("loop")},
      {"/usr/local/opt/dangling", FakeFile::symlink("../nowhere")},
  });
  fileSystem.createIntermediateDirectories(QStringLiteral("/usr/local/Cellar/php@8.1/8.1.27/bin"));
  fileSystem.createIntermediateDirectories(QStringLiteral("/usr/local/opt"));

  const struct {
    const char* path;
    const char* resolved;
  } cases[] = {
      {"/usr/local/opt/php@8.1/bin", "/usr/local/Cellar/php@8.1/8.1.27/bin"},
      {"/usr/local/opt/php/bin/php", "/usr/local/Cellar/php@8.1/8.1.27/bin/php"},
      {"/usr/local/opt/php@8.1/bin/../bin/", "/usr/local/Cellar/php@8.1/8.1.27/bin"},
      {"/usr/local/Cellar/php@8.1/8.1.27/bin", "/usr/local/Cellar/php@8.1/8.1.27/bin"},
      {"/usr/local/opt/php@8.2/bin", "/usr/local/opt/php@8.2/bin"},
      {"/usr/local/opt/dangling/bin", "/usr/local/opt/dangling/bin"},
      {"/usr/local/opt/loop/bin", "/usr/local/opt/loop/bin"},
      {"relative/opt/php@8.1", "relative/opt/php@8.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(resolvingSymlinks(fileSystem, QString::fromUtf8(c.path)), c.resolved);
  }
}

TEST(SymlinkResolutionTest, AgreesWithTheDiskOnRealLinks) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The temporary folder may itself lie behind a link, which the resolver would also follow, so
  // the expected paths must start from its canonical form.
  const QString root = QDir(folder.path()).canonicalPath();
  ASSERT_TRUE(QDir().mkpath(root + "/Cellar/php@8.1/8.1.27/bin"));
  ASSERT_TRUE(QDir().mkpath(root + "/opt"));
  ASSERT_TRUE(QFile::link("../Cellar/php@8.1/8.1.27", root + "/opt/php@8.1"));

  RealFileSystem fileSystem;
  EXPECT_EQ(resolvingSymlinks(fileSystem, root + "/opt/php@8.1/bin"),
            root + "/Cellar/php@8.1/8.1.27/bin");
  EXPECT_EQ(resolvingSymlinks(fileSystem, root + "/opt/php@8.0/bin"), root + "/opt/php@8.0/bin");
}

}  // namespace
