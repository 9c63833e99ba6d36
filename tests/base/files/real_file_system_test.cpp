/*
 * Runs the disk file system against a temporary folder and checks what the operating system then
 * holds. Links, modes, pipes and badly encoded names are prepared with direct system calls, so the
 * starting state does not depend on the calls under test. The fixture gives each test its own
 * folder with a separate home inside. Some tests also change state of the whole process, namely
 * the umask, the HOME variable or the user, and hold it in an object that lives as long as the
 * change is needed.
 */
#include "base/files/real_file_system.h"

#include "base/files/atomic_write_temporary.h"
#include "base/files/regular_file.h"

#include "base/process/real_shell.h"
#include "base/process/shell_quote.h"
#include "support/captured_log.h"
#include "support/homed_real_file_system.h"
#include "support/scoped_environment_variable.h"
#include "support/thrown_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include <algorithm>

namespace {

// System calls take bytes, not QString. A pointer from `constData()` on the result is good only
// until the end of the full expression, so it is used within the call.
QByteArray native(const QString& path) {
  return QFile::encodeName(path);
}

// Follows links, so for a link it gives the target's mode. The mask drops the file type and keeps
// the permission, set-id and sticky bits. If `stat` fails, the test is marked as failed and the
// result is 0.
mode_t modeOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::stat(native(path).constData(), &info), 0) << path.toStdString();
  return info.st_mode & 07777;
}

// The destination is stored as written and may be missing or relative; a relative one is resolved
// from the link's own folder.
void makeLink(const QString& destination, const QString& link) {
  ASSERT_EQ(::symlink(native(destination).constData(), native(link).constData()), 0);
}

// Takes raw bytes so that tests can store contents a QString could not carry. The data reaches the
// disk when `file` closes at the end of the function.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// Restores the process's umask when the test ends.
class UmaskGuard {
public:
  // `umask` returns the old value while it sets the new one, so one call both saves and changes
  // it.
  explicit UmaskGuard(mode_t value) : previous(::umask(value)) {}
  ~UmaskGuard() { ::umask(previous); }

private:
  mode_t previous;
};

class RealFileSystemTest : public testing::Test {
protected:
  // Makes the home with Qt, not with `fs`, so that a fault in the class under test does not show
  // up as a broken setup.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("home")));
  }

  QString at(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  // Declared after `dir`, because its initializer asks `dir` for the path.
  HomedRealFileSystem fs{dir.filePath(QStringLiteral("home"))};
};

// Uses the plain class, as the fixture's `fs` has its home set to the temporary folder.
TEST_F(RealFileSystemTest, HomeDirectoryIsThePlatformsHomeFolder) {
  EXPECT_EQ(RealFileSystem().homeDirectory(), QDir::homePath());
}

TEST_F(RealFileSystemTest, TellsItemsApartWithAndWithoutFollowingLinks) {
  fs.writeString(at("file"), QStringLiteral("x"));
  fs.createDirectory(at("folder"), false);
  makeLink(at("file"), at("linkToFile"));
  makeLink(at("folder"), at("linkToFolder"));
  makeLink(at("missing"), at("dangling"));

  // The first three tests follow links and the last two look at the item itself. For
  // "linkToFolder" this gives `directoryExists` true but `isDirectory` false. For "dangling" there
  // is nothing to follow, so only `isSymlink` is true.
  const struct {
    const char* name;
    bool pathExists, fileExists, directoryExists, isSymlink, isDirectory;
  } cases[] = {
      {"file", true, true, false, false, false},
      {"folder", true, false, true, false, true},
      {"linkToFile", true, true, false, true, false},
      {"linkToFolder", true, false, true, true, false},
      {"dangling", false, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = at(QString::fromUtf8(c.name));
    EXPECT_EQ(fs.pathExists(path), c.pathExists);
    EXPECT_EQ(fs.fileExists(path), c.fileExists);
    EXPECT_EQ(fs.directoryExists(path), c.directoryExists);
    EXPECT_EQ(fs.isSymlink(path), c.isSymlink);
    EXPECT_EQ(fs.isDirectory(path), c.isDirectory);
  }
  // Reading a link does not need its target to exist.
  EXPECT_EQ(fs.symlinkDestination(at("dangling")), at("missing"));
}

TEST_F(RealFileSystemTest, ItemTypeTestsFailWhereTheBooleanTestsSayFalse) {
  EXPECT_FALSE(fs.pathExists(at("missing")));
  EXPECT_FALSE(fs.isWritableFile(at("missing")));
  // A missing item has no type to report, so these two fail where `pathExists` answers false. Code
  // that calls them must be ready for the failure.
  EXPECT_EQ(failureOf([&] { fs.isSymlink(at("missing")); }), FileSystemError::fileMissing);
  EXPECT_EQ(failureOf([&] { fs.isDirectory(at("missing")); }), FileSystemError::fileMissing);
}

TEST_F(RealFileSystemTest, OnlyALeadingTildeIsTheHomeFolder) {
  fs.writeString(QStringLiteral("~/notes"), QStringLiteral("home"));
  EXPECT_EQ(fs.readString(fs.homeDirectory() + QStringLiteral("/notes")), QStringLiteral("home"));
  EXPECT_TRUE(fs.fileExists(QStringLiteral("~/notes")));
  EXPECT_TRUE(fs.directoryExists(QStringLiteral("~")));
  fs.createDirectory(QStringLiteral("~/.config/valet"), true);
  EXPECT_TRUE(QFileInfo(fs.homeDirectory() + QStringLiteral("/.config/valet")).isDir());

  // A "~" inside a name is part of the name.
  fs.createDirectory(at("my~app"), false);
  fs.writeString(at("my~app/php.ini~"), QStringLiteral("backup"));
  EXPECT_EQ(fs.listDirectory(at("my~app")), QStringList{QStringLiteral("php.ini~")});
  EXPECT_TRUE(fs.fileExists(at("my~app/php.ini~")));
  fs.makeExecutable(at("my~app/php.ini~"));
  EXPECT_TRUE(fs.isExecutableFile(at("my~app/php.ini~")));
  EXPECT_EQ(sorted(fs.listDirectory(fs.homeDirectory())),
            (QStringList{QStringLiteral(".config"), QStringLiteral("notes")}));
}

// Listing, type tests and removal take "~" as an ordinary relative name. If the working folder
// really held such an item, the listing might succeed and the `remove` below would delete it,
// hence the skip.
TEST_F(RealFileSystemTest, OperationsOnFullPathsDoNotExpandTheTilde) {
  if (QFileInfo::exists(QStringLiteral("~"))) {
    GTEST_SKIP() << "the working folder holds an item named ~";
  }
  EXPECT_EQ(failureOf([&] { fs.listDirectory(QStringLiteral("~")); }),
            FileSystemError::fileMissing);
  EXPECT_EQ(failureOf([&] { fs.isDirectory(QStringLiteral("~")); }), FileSystemError::fileMissing);
  EXPECT_EQ(failureOf([&] { fs.remove(QStringLiteral("~")); }), FileSystemError::fileMissing);
  // The removal attempt must not have reached the home folder.
  EXPECT_TRUE(QFileInfo(fs.homeDirectory()).isDir());
}

TEST_F(RealFileSystemTest, CreateDirectoryWithAndWithoutParents) {
  const mode_t mask = RealFileSystem::currentUmask();
  fs.createDirectory(at("a"), false);
  // With a umask of 022, for instance, the folder gets 0777 & ~022 = 0755.
  EXPECT_EQ(modeOf(at("a")), 0777 & ~mask);
  EXPECT_EQ(failureOf([&] { fs.createDirectory(at("a"), false); }), FileSystemError::alreadyExists);
  // "x" is missing and parents were not asked for, so the error is about the parent, not about
  // "y".
  EXPECT_EQ(failureOf([&] { fs.createDirectory(at("x/y"), false); }), FileSystemError::fileMissing);

  // "a" already exists at this point, so only "b" and "c" have to be made.
  fs.createDirectory(at("a/b/c"), true);
  fs.writeString(at("a/b/c/kept"), QStringLiteral("kept"));
  fs.createDirectory(at("a/b/c"), true);
  EXPECT_EQ(fs.readString(at("a/b/c/kept")), QStringLiteral("kept"));

  // The position of the file decides the error: in the last place the name is taken, while further
  // up, as in the next case, the path cannot go through it.
  EXPECT_EQ(failureOf([&] { fs.createDirectory(at("a/b/c/kept"), true); }),
            FileSystemError::alreadyExists);
  EXPECT_EQ(failureOf([&] { fs.createDirectory(at("a/b/c/kept/deeper"), true); }),
            FileSystemError::notDirectory);
}

TEST_F(RealFileSystemTest, WriteReplacesTheWholeFileAndKeepsItsMode) {
  const QString file = at("php.ini");
  fs.writeString(file, QStringLiteral("memory_limit = 128M\nupload = 2M\n"));
  // A new file starts from 0666 less the umask, for instance 0644 under 022.
  EXPECT_EQ(modeOf(file), 0666 & ~RealFileSystem::currentUmask());

  // A mode that the usual umask of 022 would not produce, so that a replacement which forgot to
  // copy the old mode would show.
  ASSERT_EQ(::chmod(native(file).constData(), 0640), 0);
  fs.writeString(file, QStringLiteral("short ✓"));
  EXPECT_EQ(fs.readString(file), QStringLiteral("short ✓"));
  EXPECT_EQ(modeOf(file), 0640u);
  // The temporary file went into the target's place.
  EXPECT_EQ(sorted(fs.listDirectory(dir.path())),
            (QStringList{QStringLiteral("home"), QStringLiteral("php.ini")}));
}

TEST_F(RealFileSystemTest, WriteThroughALinkReplacesTheFinalTargetAndKeepsTheLinks) {
  fs.createDirectory(at("etc"), false);
  fs.writeString(at("etc/php.ini"), QStringLiteral("old"));
  ASSERT_EQ(::chmod(native(at("etc/php.ini")).constData(), 0600), 0);
  makeLink(QStringLiteral("etc/php.ini"), at("relative"));  // relative to the link's folder
  // "chain" leads to "relative", which leads to "etc/php.ini". A write that resolved just one step
  // would replace the link "relative" with a file.
  makeLink(at("relative"), at("chain"));

  fs.writeString(at("chain"), QStringLiteral("new"));

  EXPECT_TRUE(fs.isSymlink(at("chain")));
  EXPECT_TRUE(fs.isSymlink(at("relative")));
  // The link keeps its relative text; it was not rewritten as a full path.
  EXPECT_EQ(fs.symlinkDestination(at("relative")), QStringLiteral("etc/php.ini"));
  EXPECT_EQ(fs.readString(at("etc/php.ini")), QStringLiteral("new"));
  EXPECT_EQ(modeOf(at("etc/php.ini")), 0600u);
  // No temporary file is left in the target's folder either.
  EXPECT_EQ(sorted(fs.listDirectory(at("etc"))), QStringList{QStringLiteral("php.ini")});
}

TEST_F(RealFileSystemTest, WriteThroughADanglingLinkCreatesItsTarget) {
  makeLink(at("created"), at("dangling"));
  fs.writeString(at("dangling"), QStringLiteral("made"));
  EXPECT_TRUE(fs.isSymlink(at("dangling")));
  // The target is made as a file of its own, and the link goes on pointing to it.
  EXPECT_FALSE(fs.isSymlink(at("created")));
  EXPECT_EQ(fs.readString(at("created")), QStringLiteral("made"));
}

TEST_F(RealFileSystemTest, WriteFailsWithoutItsFolderOrOnAFolder) {
  EXPECT_EQ(failureOf([&] { fs.writeString(at("none/file"), QStringLiteral("x")); }),
            FileSystemError::fileMissing);
  fs.createDirectory(at("folder"), false);
  // The kind of error is left open here. What counts is that the folder survives and that no
  // half-written file stays inside it.
  failureOf([&] { fs.writeString(at("folder"), QStringLiteral("x")); });
  EXPECT_TRUE(fs.isDirectory(at("folder")));
  EXPECT_TRUE(fs.listDirectory(at("folder")).isEmpty());
}

TEST_F(RealFileSystemTest, ReadFailsOnMissingFilesAndInvalidUtf8) {
  EXPECT_EQ(failureOf([&] { fs.readString(at("missing")); }), FileSystemError::fileMissing);
  // The byte ff does not occur in UTF-8, c3 announces a second byte that is not there, and c0 af
  // spells "/" in two bytes where one is required. Each must be refused, not read with replacement
  // characters.
  const struct {
    const char* name;
    QByteArray bytes;
  } invalid[] = {
      {"stray byte", QByteArray("ok \xff ok")},
      {"cut-off sequence", QByteArray("caf\xc3")},
      {"overlong slash", QByteArray("\xc0\xaf")},
  };
  for (const auto& c : invalid) {
    SCOPED_TRACE(c.name);
    writeBytes(at("bad"), c.bytes);
    EXPECT_EQ(failureOf([&] { fs.readString(at("bad")); }), FileSystemError::invalidEncoding);
  }
  writeBytes(at("good"), QByteArray("caf\xc3\xa9\n"));
  EXPECT_EQ(fs.readString(at("good")), QStringLiteral("café\n"));
}

// 255 bytes is the usual limit for one name. A temporary name made of the whole target name plus a
// suffix would pass that limit, so long names are where such a write would fail.
TEST_F(RealFileSystemTest, WriteTakesTheLongestNamesAFolderAllows) {
  for (const int length : {200, 248, 255}) {
    SCOPED_TRACE(length);
    const QString name(length, QLatin1Char('n'));
    fs.writeString(at(name), QStringLiteral("long"));
    EXPECT_EQ(fs.readString(at(name)), QStringLiteral("long"));
  }
}

TEST_F(RealFileSystemTest, AWriteRemovesWhatKilledWritesOfTheSameFileLeftBehind) {
  const QByteArray name("php.ini");
  // Gives the number of a process that has certainly ended. Waiting for the child matters, since
  // an ended but uncollected one still counts as existing. `_exit` keeps the child from running
  // the exit handlers of the test program.
  const pid_t ended = [] {
    const pid_t child = ::fork();
    if (child == 0) {
      ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
  }();
  // Fills the six placeholder letters with `tail`, which gives names of the kind `mkstemp` would
  // choose for that target and owner.
  const auto temporary = [&](const QByteArray& target, pid_t owner, const char* tail) {
    QByteArray file = AtomicWriteTemporary::templateFor(target, owner);
    file.replace("XXXXXX", tail);
    return QFile::decodeName(file);
  };
  const QString ofEndedWriter = temporary(name, ended, "a1B2c3");
  // The parent process is still running, so its file might belong to a write in progress.
  const QString ofLiveWriter = temporary(name, ::getppid(), "d4E5f6");
  const QString ofThisProcess = temporary(name, ::getpid(), "g7H8i9");
  const QString abandonedByThisProcess = temporary(name, ::getpid(), "j0K1l2");
  const QString ofAnotherFile = temporary("other.ini", ended, "m3N4o5");
  for (const QString& file :
       {ofEndedWriter, ofLiveWriter, ofThisProcess, abandonedByThisProcess, ofAnotherFile}) {
    writeBytes(at(file), "half");
  }
  // The pair is access time and modification time, both set 7200 seconds back. This makes the file
  // too old to belong to a current write, although its owner is this very process.
  const timespec twoHoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, native(at(abandonedByThisProcess)).constData(), twoHoursAgo, 0),
            0);

  fs.writeString(at(QString::fromLatin1(name)), QStringLiteral("whole"));

  // Two files are gone: that of the ended writer, in spite of being fresh, and the old one under
  // this process's own number. The fresh ones of live processes stay, and so does the one for
  // another target, even though its writer has ended.
  EXPECT_EQ(sorted(fs.listDirectory(dir.path())),
            sorted({QStringLiteral("home"), QStringLiteral("php.ini"), ofLiveWriter, ofThisProcess,
                    ofAnotherFile}));
}

TEST_F(RealFileSystemTest, ReadsOnlyRegularFilesAfterLinksAndNoMoreThanItsCap) {
  // `/dev/zero` has no end, and opening a pipe without a writer would wait. The reads must
  // therefore fail quickly, also when a link hides what the item is.
  makeLink(QStringLiteral("/dev/zero"), at("zero"));
  ASSERT_EQ(::mkfifo(native(at("pipe")).constData(), 0600), 0);
  makeLink(at("pipe"), at("to-pipe"));
  fs.createDirectory(at("folder"), false);
  for (const char* name : {"zero", "pipe", "to-pipe", "folder"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failureOf([&] { fs.readString(at(name)); }), FileSystemError::ioError);
  }
  writeBytes(at("regular"), "kept");
  makeLink(at("regular"), at("to-regular"));
  EXPECT_EQ(fs.readString(at("to-regular")), QStringLiteral("kept"));

  // One byte over the limit is refused. The same file is accepted below when the caller passes a
  // limit of exactly its size, so the limit itself is still allowed.
  writeBytes(at("large"), QByteArray(qsizetype(RegularFile::generalLimit) + 1, 'x'));
  EXPECT_EQ(failureOf([&] { fs.readString(at("large")); }), FileSystemError::ioError);
  EXPECT_EQ(RegularFile::read(at("large"), RegularFile::generalLimit + 1).size(),
            RegularFile::generalLimit + 1);
}

// The byte e9 alone is "é" in Latin-1 but not valid UTF-8. Decoding such a name loses the byte,
// and the text no longer leads back to the entry.
TEST_F(RealFileSystemTest, NamesThatAreNotUtf8AreNeverTakenForTheirDecodedSiblings) {
  const QByteArray folder = native(at("names"));
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  writeBytes(at("names/caf\u00e9"), "utf-8");
  // Opened by its raw bytes, as a QString path could not name this file.
  const int latin1 = ::open((folder + "/caf\xe9").constData(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(latin1, 0);
  ::close(latin1);
  ASSERT_EQ(::symlink("/srv/caf\xe9", (folder + "/link").constData()), 0);

  CapturedLog log(Log::Verbosity::warning);
  // The entry that cannot be named is left out and reported in the log, while the link stays
  // because its own name is fine. Only its destination is badly encoded, so the failure comes when
  // that is read.
  EXPECT_EQ(sorted(fs.listDirectory(at("names"))),
            (QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("link")}));
  EXPECT_THAT(log.text(), testing::HasSubstr("whose name is not valid UTF-8"));
  EXPECT_EQ(failureOf([&] { fs.symlinkDestination(at("names/link")); }),
            FileSystemError::invalidEncoding);
  // Removing the folder takes the entry it could not name as well.
  fs.remove(at("names"));
  EXPECT_FALSE(fs.pathExists(at("names")));
}

TEST_F(RealFileSystemTest, AHomeWhoseNameIsNotUtf8IsNeitherTouchedNorMistakenForASibling) {
  const QByteArray realHome = native(dir.path()) + "/h\xe9me";
  ASSERT_EQ(::mkdir(realHome.constData(), 0755), 0);
  const ScopedEnvironmentVariable homeVariable("HOME", realHome);
  // Holds a replacement character in place of e9. Encoded again it gives other bytes, so it names
  // a different folder beside the real home.
  const QString lossy = QFile::decodeName(realHome);
  const RealFileSystem plain;
  ASSERT_EQ(plain.homeDirectory(), lossy);

  CapturedLog log(Log::Verbosity::warning);
  RealFileSystem files;
  // Creating through the tilde and writing by the full decoded path must both be refused, since
  // either would otherwise work on that other folder.
  EXPECT_EQ(failureOf([&] { files.createDirectory(QStringLiteral("~/.config/corvane"), true); }),
            FileSystemError::invalidEncoding);
  EXPECT_EQ(failureOf([&] { files.writeString(lossy + QStringLiteral("/x"), QString()); }),
            FileSystemError::invalidEncoding);
  // The boolean tests answer false here where the writing calls fail.
  EXPECT_FALSE(files.directoryExists(QStringLiteral("~")));
  EXPECT_FALSE(files.isWritableFile(QStringLiteral("~")));

  // A command that names the decoded form is not run; the shell's own "~" is the real home.
  RealShell shell(QStringLiteral("/bin/bash"), QString());
  shell.runQuietly(QStringLiteral("mkdir -p ") + shellQuote(lossy + QStringLiteral("/made")));
  // The listing holds just "real", so the refused command made nothing in the real home either.
  EXPECT_EQ(shell.capture(QStringLiteral("mkdir -p ~/real && ls ~")).out, QStringLiteral("real\n"));
  EXPECT_THAT(log.text(), testing::HasSubstr("Not run, as it names the home folder"));
  // No sibling named with the replacement character was made; the real home is not listed.
  EXPECT_EQ(fs.listDirectory(dir.path()), QStringList{QStringLiteral("home")});
  // Cleared away by its bytes, because the decoded name does not lead to this folder.
  ASSERT_EQ(::rmdir((realHome + "/real").constData()), 0);
  ASSERT_EQ(::rmdir(realHome.constData()), 0);
}

TEST_F(RealFileSystemTest, ListsHiddenEntriesButNotTheDotEntries) {
  fs.writeString(at("home/.hidden"), QString());
  fs.createDirectory(at("home/sub/deeper"), true);
  EXPECT_EQ(sorted(fs.listDirectory(at("home"))),
            (QStringList{QStringLiteral(".hidden"), QStringLiteral("sub")}));
  // A file is told apart from a missing path, so callers can tell the two failures from each
  // other.
  EXPECT_EQ(failureOf([&] { fs.listDirectory(at("home/.hidden")); }),
            FileSystemError::notDirectory);
  EXPECT_EQ(failureOf([&] { fs.listDirectory(at("missing")); }), FileSystemError::fileMissing);
}

TEST_F(RealFileSystemTest, SymlinkDestinationIsTheStoredTextUnresolved) {
  // The destination does not exist, which shows that the text is only read and not looked up or
  // turned into a full path.
  makeLink(QStringLiteral("../elsewhere/x"), at("link"));
  EXPECT_EQ(fs.symlinkDestination(at("link")), QStringLiteral("../elsewhere/x"));
  fs.writeString(at("plain"), QString());
  EXPECT_EQ(failureOf([&] { fs.symlinkDestination(at("plain")); }), FileSystemError::notSymlink);
  EXPECT_EQ(failureOf([&] { fs.symlinkDestination(at("missing")); }), FileSystemError::fileMissing);
}

TEST_F(RealFileSystemTest, MoveRenamesButNeverReplaces) {
  fs.createDirectory(at("pool/deep"), true);
  fs.writeString(at("pool/deep/www.conf"), QStringLiteral("pool"));
  fs.move(at("pool"), at("moved"));
  EXPECT_FALSE(fs.pathExists(at("pool")));
  EXPECT_EQ(fs.readString(at("moved/deep/www.conf")), QStringLiteral("pool"));

  fs.writeString(at("a"), QStringLiteral("a"));
  fs.writeString(at("b"), QStringLiteral("b"));
  // A plain `rename` would silently replace "b", so the refusal has to be made on purpose.
  EXPECT_EQ(failureOf([&] { fs.move(at("a"), at("b")); }), FileSystemError::alreadyExists);
  makeLink(at("nowhere"), at("dangling"));
  // A check that follows links would find nothing at a dangling link and let the move overwrite
  // it. The link itself counts as taken.
  EXPECT_EQ(failureOf([&] { fs.move(at("a"), at("dangling")); }), FileSystemError::alreadyExists);
  EXPECT_EQ(fs.readString(at("a")), QStringLiteral("a"));
  EXPECT_EQ(fs.readString(at("b")), QStringLiteral("b"));
  EXPECT_EQ(failureOf([&] { fs.move(at("missing"), at("c")); }), FileSystemError::fileMissing);
}

TEST_F(RealFileSystemTest, RemoveTakesAFolderWithItsContentsButNotWhatLinksInsidePointTo) {
  fs.createDirectory(at("outside"), false);
  fs.writeString(at("outside/keep"), QStringLiteral("keep"));
  fs.createDirectory(at("tree/sub"), true);
  fs.writeString(at("tree/sub/.hidden"), QString());
  // The removal must delete this link without going through it, or "outside/keep" would be lost.
  makeLink(at("outside"), at("tree/linkToOutside"));
  fs.writeString(at("treeSibling"), QString());

  fs.remove(at("tree"));

  EXPECT_FALSE(fs.pathExists(at("tree")));
  EXPECT_EQ(fs.readString(at("outside/keep")), QStringLiteral("keep"));
  EXPECT_TRUE(fs.fileExists(at("treeSibling")));
  // A second removal fails; a missing path is not treated as already done.
  EXPECT_EQ(failureOf([&] { fs.remove(at("tree")); }), FileSystemError::fileMissing);

  makeLink(at("outside"), at("link"));
  // The same holds when the path given is itself a link to a folder.
  fs.remove(at("link"));
  EXPECT_TRUE(fs.directoryExists(at("outside")));
}

TEST_F(RealFileSystemTest, MakeExecutableAddsTheBitsTheUmaskAllows) {
  // A umask of 027 leaves 0110 of the execute bits 0111. So 0644 becomes 0754 and 0600 becomes
  // 0710, while 0755 keeps the execute bit for others that it already had, as bits are added and
  // not taken away.
  const UmaskGuard mask(027);
  EXPECT_EQ(RealFileSystem::currentUmask(), 027u);
  const struct {
    const char* name;
    mode_t before, after;
  } cases[] = {
      {"it's a script.sh", 0644, 0754},
      {"owner and group", 0600, 0710},
      {"already executable", 0755, 0755},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = at(QString::fromUtf8(c.name));
    fs.writeString(path, QStringLiteral("#!/bin/sh\n"));
    // Set after the write, because `chmod` is not subject to the umask and gives exactly the
    // starting mode of the row.
    ASSERT_EQ(::chmod(native(path).constData(), c.before), 0);
    fs.makeExecutable(path);
    EXPECT_EQ(modeOf(path), c.after);
    EXPECT_TRUE(fs.isExecutableFile(path));
  }
  EXPECT_EQ(failureOf([&] { fs.makeExecutable(at("missing")); }), FileSystemError::fileMissing);
}

// As root, permission bits bind nobody; the permission cases run as the user "nobody" then.
class Unprivileged {
public:
  // The group goes first, since the right to change it is lost along with the root user. The saved
  // ids stay 0, which is what allows the way back.
  Unprivileged() {
#if defined(__linux__)
    if (::geteuid() == 0) {
      dropped = ::setresgid(nobody, nobody, 0) == 0 && ::setresuid(nobody, nobody, 0) == 0;
    }
#endif
  }
  // Goes back in the reverse order: the user must be root again before the group can be set.
  ~Unprivileged() {
#if defined(__linux__)
    if (dropped) {
      EXPECT_EQ(::setresuid(0, 0, 0), 0);
      EXPECT_EQ(::setresgid(0, 0, 0), 0);
    }
#endif
  }
  // A copy would give the rights back a second time, perhaps while the test still relies on having
  // dropped them.
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;

  // True both after a successful change of user and when the tests were started by an ordinary
  // user.
  bool bindsPermissions() const {
    return ::geteuid() != 0;
  }

  // Public and static because the test hands its files over to this user before it creates the
  // object.
  static constexpr uid_t nobody = 65534;

private:
  bool dropped = false;
};

TEST_F(RealFileSystemTest, PermissionTestsFollowTheModeBits) {
  // "executable but unreadable" has the owner's execute bit in 0311 and is still expected to be no
  // executable file, so the test asks for the read bit as well. The owner's write bit alone
  // decides the last column.
  const struct {
    const char* name;
    mode_t mode;
    bool executable, writable;
  } cases[] = {
      {"runnable, read-only", 0555, true, false},
      {"executable but unreadable", 0311, false, true},
      {"plain", 0644, false, true},
      {"read-only", 0444, false, false},
  };
  // The temporary folder is in the list too, because it is open to its owner only, and the new
  // user could not even reach the files inside.
  QStringList owned{dir.path(), at("locked")};
  fs.createDirectory(at("locked"), false);
  ASSERT_EQ(::chmod(native(at("locked")).constData(), 0555), 0);
  for (const auto& c : cases) {
    const QString path = at(QString::fromUtf8(c.name));
    fs.writeString(path, QString());
    ASSERT_EQ(::chmod(native(path).constData(), c.mode), 0);
    owned.append(path);
  }
  if (::geteuid() == 0) {
    // Ownership makes the first digit of each mode the one that applies. It must be handed over
    // now, while the process is still root.
    for (const QString& path : owned) {
      ASSERT_EQ(::chown(native(path).constData(), Unprivileged::nobody, Unprivileged::nobody), 0);
    }
  }

  // Created only after the setup is finished. It is destroyed when the test body ends, so root is
  // back before the fixture deletes the folder.
  const Unprivileged user;
  if (!user.bindsPermissions()) {
    GTEST_SKIP() << "cannot leave the root user here";
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = at(QString::fromUtf8(c.name));
    EXPECT_EQ(fs.isExecutableFile(path), c.executable);
    EXPECT_EQ(fs.isWritableFile(path), c.writable);
  }
  // Creating a file needs write permission on its folder, and "locked" has mode 0555.
  EXPECT_EQ(failureOf([&] { fs.writeString(at("locked/new"), QStringLiteral("x")); }),
            FileSystemError::permissionDenied);
  // The missing read bit is reported as `permissionDenied`, distinct from a missing file.
  EXPECT_EQ(failureOf([&] { fs.readString(at("executable but unreadable")); }),
            FileSystemError::permissionDenied);
}

}  // namespace
