// What engine code may rely on whichever file system is in place: the same calls on the disk and
// on the in-memory double give the same results.
#include "base/doubles/testable_file_system.h"
#include "base/files/real_file_system.h"

#include "support/homed_real_file_system.h"
#include "support/thrown_error.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <memory>

namespace {

// Each environment gives a file system whose folders `root` and `home` exist, and a way to make
// a symbolic link, which the protocol itself does not offer.
struct DiskEnvironment {
  // Members are built in the order they are declared, so `root` and `home` can read `dir`. `fs` is
  // told its home before that folder exists, and the body then makes it. No parents are needed, as
  // the temporary folder is already there.
  DiskEnvironment()
      : root(dir.path()),
        home(dir.filePath(QStringLiteral("home"))),
        fs(std::make_shared<HomedRealFileSystem>(home)) {
    fs->createDirectory(home, false);
  }
  // Stores `destination` as it is given, without checking that it exists. A failed ASSERT leaves
  // only this helper, so the test itself goes on after the failure is recorded.
  void link(const QString& destination, const QString& path) const {
    ASSERT_EQ(
        ::symlink(QFile::encodeName(destination).constData(), QFile::encodeName(path).constData()),
        0);
  }

  // Declared first, so it is destroyed last: the folder is deleted from the disk only after `fs`
  // has been released.
  QTemporaryDir dir;
  QString root;
  QString home;
  // Held by its protocol type, so a test can reach only the calls that both environments share.
  std::shared_ptr<FileSystemProtocol> fs;
};

// Starts from an empty set of files, so `/tmp/contract` does not exist yet. Creating `home` with
// its parents therefore makes `root` as well, which leaves the same starting point as the disk
// environment: a root that holds just `home`.
struct MemoryEnvironment {
  MemoryEnvironment()
      : root(QStringLiteral("/tmp/contract")),
        home(QStringLiteral("/tmp/contract/home")),
        double_(std::make_shared<TestableFileSystem>(FakeFiles{}, home)),
        fs(double_) {
    fs->createDirectory(home, true);
  }
  // Goes through `double_`, as it needs a call of the concrete type. `fs` points at the same
  // object, so the link is seen by the calls under test.
  void link(const QString& destination, const QString& path) const {
    double_->setFile(path, FakeFile::symlink(destination));
  }

  QString root;
  QString home;
  // Must stay above `fs`, whose initializer copies this pointer.
  std::shared_ptr<TestableFileSystem> double_;
  std::shared_ptr<FileSystemProtocol> fs;
};

// googletest builds a new fixture for each test and each environment, so files made by one test do
// not reach the next. Test bodies need `this->` for the members, because the base class depends on
// the type parameter.
template <class Environment>
class FileSystemContractTest : public testing::Test {
protected:
  // `name` may hold several parts: "a/b" gives `root` + "/a/b". It is not checked or cleaned.
  QString at(const QString& name) const { return environment.root + QLatin1Char('/') + name; }
  FileSystemProtocol& fs() { return *environment.fs; }

  // The two file systems may list in different orders, so names are sorted before they are
  // compared. The sort goes by character code: "." comes before letters, which puts ".hidden"
  // before "file" and "b.conf" before "bc".
  QStringList sortedListing(const QString& path) {
    QStringList names = fs().listDirectory(path);
    names.sort();
    return names;
  }

  Environment environment;
};

using Environments = testing::Types<DiskEnvironment, MemoryEnvironment>;

// Supplies the readable part of the suite's name, so a failure shows as
// `FileSystemContractTest/Disk` or `FileSystemContractTest/Memory` instead of a bare index. A
// third environment would be reported as "Memory" until this is extended.
class EnvironmentNames {
public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, DiskEnvironment> ? "Disk" : "Memory";
  }
};

TYPED_TEST_SUITE(FileSystemContractTest, Environments, EnvironmentNames);

TYPED_TEST(FileSystemContractTest, WritesReadsAndReplacesText) {
  FileSystemProtocol& fs = this->fs();
  const QString file = this->at(QStringLiteral("php.ini"));
  EXPECT_EQ(failureOf([&] { fs.readString(file); }), FileSystemError::fileMissing);
  fs.writeString(file, QStringLiteral("memory_limit = 512M\n; ünïcode ✓\n"));
  EXPECT_EQ(fs.readString(file), QStringLiteral("memory_limit = 512M\n; ünïcode ✓\n"));
  // One character after a longer text: a write that did not drop the old contents would leave the
  // rest of the first line behind the "x".
  fs.writeString(file, QStringLiteral("x"));
  EXPECT_EQ(fs.readString(file), QStringLiteral("x"));
  // Writing a null string empties the file but does not remove it, as the tests below show. Null
  // and empty strings compare equal in Qt, so either may come back from the read.
  fs.writeString(file, QString());
  EXPECT_EQ(fs.readString(file), QString());

  EXPECT_TRUE(fs.pathExists(file));
  EXPECT_TRUE(fs.fileExists(file));
  EXPECT_FALSE(fs.directoryExists(file));
  EXPECT_FALSE(fs.isDirectory(file));
  EXPECT_FALSE(fs.isSymlink(file));
  EXPECT_TRUE(fs.isWritableFile(file));
  EXPECT_FALSE(fs.isExecutableFile(file));
}

// `isSymlink` and `isDirectory` are left out on purpose of this list of quiet answers: on the disk
// they fail with `fileMissing` for a path that does not exist.
TYPED_TEST(FileSystemContractTest, MissingPathsTestFalse) {
  FileSystemProtocol& fs = this->fs();
  const QString missing = this->at(QStringLiteral("missing"));
  EXPECT_FALSE(fs.pathExists(missing));
  EXPECT_FALSE(fs.fileExists(missing));
  EXPECT_FALSE(fs.directoryExists(missing));
  EXPECT_FALSE(fs.isExecutableFile(missing));
  EXPECT_FALSE(fs.isWritableFile(missing));
}

TYPED_TEST(FileSystemContractTest, CreatesFolders) {
  FileSystemProtocol& fs = this->fs();
  fs.createDirectory(this->at(QStringLiteral("bin")), false);
  // Without parents, an existing folder is an error. With parents, further down, the same
  // situation is accepted.
  EXPECT_EQ(failureOf([&] { fs.createDirectory(this->at(QStringLiteral("bin")), false); }),
            FileSystemError::alreadyExists);

  fs.createDirectory(this->at(QStringLiteral("a/b/c")), true);
  // The parents made on the way must be real folders for the tests too, not just implied by the
  // deepest path.
  for (const char* folder : {"a", "a/b", "a/b/c"}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(fs.directoryExists(this->at(QString::fromUtf8(folder))));
    EXPECT_TRUE(fs.isDirectory(this->at(QString::fromUtf8(folder))));
    EXPECT_FALSE(fs.fileExists(this->at(QString::fromUtf8(folder))));
  }
  fs.writeString(this->at(QStringLiteral("a/b/c/kept")), QStringLiteral("kept"));
  // Repeating the call on an existing folder must succeed and leave what is in it alone.
  fs.createDirectory(this->at(QStringLiteral("a/b/c")), true);
  EXPECT_EQ(fs.readString(this->at(QStringLiteral("a/b/c/kept"))), QStringLiteral("kept"));
  // Accepting what exists goes for folders only; a file in the last place still fails.
  EXPECT_EQ(failureOf([&] { fs.createDirectory(this->at(QStringLiteral("a/b/c/kept")), true); }),
            FileSystemError::alreadyExists);
}

TYPED_TEST(FileSystemContractTest, ListsDirectChildrenOnly) {
  FileSystemProtocol& fs = this->fs();
  fs.createDirectory(this->at(QStringLiteral("a/sub/deeper")), true);
  fs.writeString(this->at(QStringLiteral("a/.hidden")), QString());
  fs.writeString(this->at(QStringLiteral("a/file")), QString());
  // "ab" begins with the text "a" but is no child of it. A lookup by prefix that left out the
  // slash would list it.
  fs.writeString(this->at(QStringLiteral("ab")), QString());
  // "sub" appears once and "deeper" not at all, although it lies below "a" too. Hidden names are
  // included.
  EXPECT_EQ(this->sortedListing(this->at(QStringLiteral("a"))),
            (QStringList{".hidden", "file", "sub"}));
  EXPECT_TRUE(fs.listDirectory(this->at(QStringLiteral("a/sub/deeper"))).isEmpty());
}

TYPED_TEST(FileSystemContractTest, RemovesAFolderWithItsContentsAndNothingBeside) {
  FileSystemProtocol& fs = this->fs();
  fs.createDirectory(this->at(QStringLiteral("a/b/sub")), true);
  fs.writeString(this->at(QStringLiteral("a/b/sub/x")), QString());
  // "a/bc" and "a/b.conf" both begin with "a/b", so a removal that matched on bare text would take
  // them along.
  fs.createDirectory(this->at(QStringLiteral("a/bc")), false);
  fs.writeString(this->at(QStringLiteral("a/bc/x")), QStringLiteral("kept"));
  fs.writeString(this->at(QStringLiteral("a/b.conf")), QStringLiteral("kept"));

  fs.remove(this->at(QStringLiteral("a/b")));
  EXPECT_FALSE(fs.pathExists(this->at(QStringLiteral("a/b"))));
  EXPECT_FALSE(fs.pathExists(this->at(QStringLiteral("a/b/sub/x"))));
  EXPECT_EQ(this->sortedListing(this->at(QStringLiteral("a"))), (QStringList{"b.conf", "bc"}));
  EXPECT_EQ(fs.readString(this->at(QStringLiteral("a/bc/x"))), QStringLiteral("kept"));

  fs.remove(this->at(QStringLiteral("a/b.conf")));
  EXPECT_FALSE(fs.fileExists(this->at(QStringLiteral("a/b.conf"))));
}

TYPED_TEST(FileSystemContractTest, MovesAFolderWithItsContentsAndNothingBeside) {
  FileSystemProtocol& fs = this->fs();
  fs.createDirectory(this->at(QStringLiteral("pool/sub")), true);
  fs.writeString(this->at(QStringLiteral("pool/sub/www.conf")), QStringLiteral("pool"));
  // "pools" shares its first four letters with the moved folder and must stay where it is.
  fs.writeString(this->at(QStringLiteral("pools")), QStringLiteral("beside"));

  fs.move(this->at(QStringLiteral("pool")), this->at(QStringLiteral("moved")));
  EXPECT_FALSE(fs.pathExists(this->at(QStringLiteral("pool"))));
  EXPECT_TRUE(fs.directoryExists(this->at(QStringLiteral("moved/sub"))));
  EXPECT_EQ(fs.readString(this->at(QStringLiteral("moved/sub/www.conf"))), QStringLiteral("pool"));
  EXPECT_EQ(fs.readString(this->at(QStringLiteral("pools"))), QStringLiteral("beside"));

  fs.move(this->at(QStringLiteral("pools")), this->at(QStringLiteral("www.conf.disabled")));
  EXPECT_FALSE(fs.pathExists(this->at(QStringLiteral("pools"))));
  EXPECT_EQ(fs.readString(this->at(QStringLiteral("www.conf.disabled"))), QStringLiteral("beside"));
}

TYPED_TEST(FileSystemContractTest, SymbolicLinks) {
  FileSystemProtocol& fs = this->fs();
  fs.createDirectory(this->at(QStringLiteral("Cellar")), false);
  fs.writeString(this->at(QStringLiteral("Cellar/php")), QStringLiteral("old"));
  this->environment.link(this->at(QStringLiteral("Cellar/php")), this->at(QStringLiteral("php")));
  this->environment.link(this->at(QStringLiteral("Cellar")), this->at(QStringLiteral("opt")));

  EXPECT_TRUE(fs.isSymlink(this->at(QStringLiteral("php"))));
  // `fileExists` follows the link to its target, while `isSymlink` above and `isDirectory` below
  // look at the item itself. That is why "opt", a link to a folder, is not a directory here.
  EXPECT_TRUE(fs.fileExists(this->at(QStringLiteral("php"))));
  EXPECT_EQ(fs.symlinkDestination(this->at(QStringLiteral("php"))),
            this->at(QStringLiteral("Cellar/php")));
  EXPECT_TRUE(fs.isSymlink(this->at(QStringLiteral("opt"))));
  EXPECT_FALSE(fs.isDirectory(this->at(QStringLiteral("opt"))));
  EXPECT_EQ(failureOf([&] { fs.symlinkDestination(this->at(QStringLiteral("Cellar"))); }),
            FileSystemError::notSymlink);

  // Writing through the link replaces its target and keeps the link.
  fs.writeString(this->at(QStringLiteral("php")), QStringLiteral("new"));
  EXPECT_TRUE(fs.isSymlink(this->at(QStringLiteral("php"))));
  EXPECT_EQ(fs.readString(this->at(QStringLiteral("Cellar/php"))), QStringLiteral("new"));

  // The mode change goes through the link as well, so the bit is checked on the target.
  fs.makeExecutable(this->at(QStringLiteral("php")));
  EXPECT_TRUE(fs.isExecutableFile(this->at(QStringLiteral("Cellar/php"))));

  // Removal, in contrast to writing, acts on the link and leaves its target in place.
  fs.remove(this->at(QStringLiteral("php")));
  EXPECT_FALSE(fs.isSymlink(this->at(QStringLiteral("Cellar"))));
  EXPECT_EQ(fs.readString(this->at(QStringLiteral("Cellar/php"))), QStringLiteral("new"));
}

TYPED_TEST(FileSystemContractTest, MakeExecutable) {
  FileSystemProtocol& fs = this->fs();
  // The apostrophe and the spaces would break an implementation that put the path into a shell
  // command without quoting it.
  const QString script = this->at(QStringLiteral("it's my cv83"));
  fs.writeString(script, QStringLiteral("#!/bin/sh\n"));
  EXPECT_FALSE(fs.isExecutableFile(script));
  fs.makeExecutable(script);
  EXPECT_TRUE(fs.isExecutableFile(script));
  EXPECT_EQ(fs.readString(script), QStringLiteral("#!/bin/sh\n"));
  EXPECT_EQ(failureOf([&] { fs.makeExecutable(this->at(QStringLiteral("missing"))); }),
            FileSystemError::fileMissing);
}

TYPED_TEST(FileSystemContractTest, ExpandsOnlyALeadingTilde) {
  FileSystemProtocol& fs = this->fs();
  const QString home = this->environment.home;
  EXPECT_EQ(fs.homeDirectory(), home);
  EXPECT_TRUE(fs.directoryExists(QStringLiteral("~")));

  // Items are made by the short spelling and looked up by the full one, which shows that both name
  // the same place.
  fs.createDirectory(QStringLiteral("~/.config/corvane/bin"), true);
  EXPECT_TRUE(fs.directoryExists(home + QStringLiteral("/.config/corvane/bin")));
  fs.writeString(QStringLiteral("~/.config/corvane/bin/cv83"), QStringLiteral("export"));
  EXPECT_EQ(fs.readString(home + QStringLiteral("/.config/corvane/bin/cv83")),
            QStringLiteral("export"));
  fs.makeExecutable(QStringLiteral("~/.config/corvane/bin/cv83"));
  // Both spellings must give the same answers in the tests that expand the tilde.
  for (const QString& path : {QStringLiteral("~/.config/corvane/bin/cv83"),
                              home + QStringLiteral("/.config/corvane/bin/cv83")}) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_TRUE(fs.isExecutableFile(path));
    EXPECT_TRUE(fs.isWritableFile(path));
    EXPECT_TRUE(fs.pathExists(path));
    EXPECT_TRUE(fs.fileExists(path));
  }

  // A "~" inside a name stays.
  fs.createDirectory(this->at(QStringLiteral("my~app")), false);
  fs.writeString(this->at(QStringLiteral("my~app/php.ini~")), QStringLiteral("backup"));
  EXPECT_EQ(fs.listDirectory(this->at(QStringLiteral("my~app"))), QStringList{"php.ini~"});
  EXPECT_EQ(fs.readString(this->at(QStringLiteral("my~app/php.ini~"))), QStringLiteral("backup"));
  // Only the folder made through "~/" is in the home; the names with an inner "~" added nothing
  // there.
  EXPECT_EQ(fs.listDirectory(home), QStringList{".config"});
}

}  // namespace
