/*
 * Pins down the behaviour of TestableFileSystem, a file system held in memory as a map from clean
 * paths to FakeFile entries, and the JSON form of both. The map is flat: an entry may exist
 * without entries for its parent folders, and only the calls that create directories add those.
 * Each test fills the map through the constructor, setFile or the operations themselves, runs an
 * operation, then compares the keys, single entries or the error code that failureOf hands back.
 * Some operations expand a leading "~" to the double's home folder, while others take it as an
 * ordinary name, and the tests fix which is which.
 */
#include "base/doubles/testable_file_system.h"
#include "base/text/json_decoding.h"

#include "support/thrown_error.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

#include <thread>
#include <vector>

namespace {

using Type = FakeFileType;

// Keeps the order in which the files are iterated, which is ascending by path. Expected lists must
// be written in that order: "/a/b.conf" comes before "/a/bc" because the dot sorts before "c".
QStringList keys(const FakeFiles& files) {
  QStringList result;
  for (const auto& entry : files) {
    result.append(entry.first);
  }
  return result;
}

// Takes its list by value and sorts that copy, so a test can compare a directory listing without
// relying on the order of its names.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// Invalid JSON gives an empty object without any complaint, so a typing error in a literal shows
// up later as a missing member.
QJsonObject parse(const char* json) {
  return QJsonDocument::fromJson(json).object();
}

TEST(TestableFileSystemTest, CreateDirectoryMakesEveryFolderOnTheWay) {
  TestableFileSystem fs;
  fs.createDirectory(QStringLiteral("/a/b/c"), false);
  // Parents are made even though the second argument is false, and the root gets an entry of its
  // own. That argument matters when the folder already exists: false makes it an error, true
  // accepts it.
  EXPECT_EQ(keys(fs.files()), (QStringList{"/", "/a", "/a/b", "/a/b/c"}));
  for (const auto& [path, file] : fs.files()) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(file, FakeFile::directory());
  }

  EXPECT_EQ(failureOf([&] { fs.createDirectory(QStringLiteral("/a/b"), false); }),
            FileSystemError::alreadyExists);
  // As on the disk, an existing folder is no failure when parents may be made.
  fs.createDirectory(QStringLiteral("/a/b/"), true);
  fs.setFile(QStringLiteral("/a/file"), FakeFile::text(QStringLiteral("x")));
  // Passing true excuses an existing folder, not a text file in its place.
  EXPECT_EQ(failureOf([&] { fs.createDirectory(QStringLiteral("/a/file"), true); }),
            FileSystemError::alreadyExists);
  // Four folders and "/a/file": neither the failed calls nor the repeated one added an entry.
  EXPECT_EQ(fs.files().size(), 5u);
}

TEST(TestableFileSystemTest, EntriesGivenWithUncleanPathsAreFoundUnderTheirCleanForm) {
  // Paths are cleaned on the way in and again on lookup. "/a/b/" is stored as "/a/b", "/a//b/c" as
  // "/a/b/c" and "/a/./d//" as "/a/d", so a different spelling of the same path reaches the same
  // entry. The key list below also shows that entries given directly bring no "/" or "/a" with
  // them.
  TestableFileSystem fs({{QStringLiteral("/a/b/"), FakeFile::directory()},
                         {QStringLiteral("/a//b/c"), FakeFile::text(QStringLiteral("c"))}},
                        QStringLiteral("/home/dev"));
  fs.setFile(QStringLiteral("/a/./d//"), FakeFile::text(QStringLiteral("d")));
  EXPECT_TRUE(fs.directoryExists(QStringLiteral("/a/b")));
  EXPECT_EQ(fs.readString(QStringLiteral("/a/b/c")), QStringLiteral("c"));
  EXPECT_EQ(fs.readString(QStringLiteral("/a/d")), QStringLiteral("d"));
  EXPECT_EQ(fs.file(QStringLiteral("/a//d")), FakeFile::text(QStringLiteral("d")));
  EXPECT_EQ(keys(fs.files()), (QStringList{"/a/b", "/a/b/c", "/a/d"}));

  fs.setFiles({{QStringLiteral("/x//y/"), FakeFile::text(QStringLiteral("y"))}});
  EXPECT_TRUE(fs.fileExists(QStringLiteral("/x/y")));
}

TEST(TestableFileSystemTest, IntermediateDirectoriesLeaveExistingEntriesAlone) {
  TestableFileSystem fs({{QStringLiteral("/a"), FakeFile::text(QStringLiteral("not a folder"))}},
                        QStringLiteral("/home/dev"));
  // The parent "/a" is a text file, yet "/a/b" is added beneath it: the double does not check that
  // a parent is a folder, it only fills in missing entries. The second call expands the tilde,
  // which also adds "/home" and "/home/dev".
  fs.createIntermediateDirectories(QStringLiteral("/a/b"));
  fs.createIntermediateDirectories(QStringLiteral("~/.config"));
  EXPECT_EQ(fs.file(QStringLiteral("/a")), FakeFile::text(QStringLiteral("not a folder")));
  EXPECT_EQ(keys(fs.files()),
            (QStringList{"/", "/a", "/a/b", "/home", "/home/dev", "/home/dev/.config"}));
}

TEST(TestableFileSystemTest, WriteStringReplacesAFilesTextAndKeepsItsKind) {
  TestableFileSystem fs;
  fs.writeString(QStringLiteral("/nowhere/new.ini"), QStringLiteral("first"));
  EXPECT_EQ(keys(fs.files()), QStringList{"/nowhere/new.ini"});  // no parent is made
  fs.writeString(QStringLiteral("/nowhere/new.ini"), QStringLiteral("second"));
  EXPECT_EQ(fs.file(QStringLiteral("/nowhere/new.ini")), FakeFile::text(QStringLiteral("second")));

  // The entry is binary and marked read-only. The write goes through regardless and changes
  // nothing but the content, so a test that needs a refused write cannot get it from this mark.
  fs.setFile(QStringLiteral("/bin/tool"), FakeFile{Type::binary, QStringLiteral("old"), true});
  fs.writeString(QStringLiteral("/bin/tool"), QStringLiteral("new"));
  EXPECT_EQ(fs.file(QStringLiteral("/bin/tool")),
            (FakeFile{Type::binary, QStringLiteral("new"), true}));

  fs.setFile(QStringLiteral("/dir"), FakeFile::directory());
  // A folder in the way is reported as alreadyExists, and the check after it makes sure that the
  // entry was not overwritten before the failure.
  EXPECT_EQ(failureOf([&] { fs.writeString(QStringLiteral("/dir"), QStringLiteral("x")); }),
            FileSystemError::alreadyExists);
  EXPECT_EQ(fs.file(QStringLiteral("/dir")), FakeFile::directory());
}

TEST(TestableFileSystemTest, WriteAndMakeExecutableFollowLinksToTheirFinalTarget) {
  // A relative target is resolved against the folder of its link: "/chain" leads to "/etc/link",
  // whose "php.ini" means "/etc/php.ini". "/dangling" points to a path without an entry, and
  // "/loop" points to itself, so following it would not end without a check.
  TestableFileSystem fs({
      {QStringLiteral("/etc/php.ini"), FakeFile::text(QStringLiteral("old"))},
      {QStringLiteral("/etc/link"), FakeFile::symlink(QStringLiteral("php.ini"))},
      {QStringLiteral("/chain"), FakeFile::symlink(QStringLiteral("/etc/link"))},
      {QStringLiteral("/dangling"), FakeFile::symlink(QStringLiteral("/made"))},
      {QStringLiteral("/loop"), FakeFile::symlink(QStringLiteral("/loop"))},
  });
  fs.writeString(QStringLiteral("/chain"), QStringLiteral("new"));
  fs.writeString(QStringLiteral("/dangling"), QStringLiteral("made"));
  fs.makeExecutable(QStringLiteral("/chain"));

  // One comparison covers two calls: "new" comes from writeString, the binary kind from
  // makeExecutable, both made through "/chain". The links themselves must stay links, and writing
  // through "/dangling" creates its target "/made".
  EXPECT_EQ(fs.file(QStringLiteral("/etc/php.ini")), FakeFile::binary(QStringLiteral("new")));
  EXPECT_EQ(fs.file(QStringLiteral("/chain")), FakeFile::symlink(QStringLiteral("/etc/link")));
  EXPECT_EQ(fs.file(QStringLiteral("/made")), FakeFile::text(QStringLiteral("made")));
  EXPECT_EQ(failureOf([&] { fs.writeString(QStringLiteral("/loop"), QString()); }),
            FileSystemError::invalidSymlink);
}

TEST(TestableFileSystemTest, ReadStringGivesTheContentOrNothingForAFolder) {
  TestableFileSystem fs({{QStringLiteral("/d"), FakeFile::directory()},
                         {QStringLiteral("/f"), FakeFile::text(QStringLiteral("text"))}});
  EXPECT_EQ(fs.readString(QStringLiteral("/f")), QStringLiteral("text"));
  // Comparing with QString() does not tell a null string from an empty one, as Qt treats them as
  // equal.
  EXPECT_EQ(fs.readString(QStringLiteral("/d")), QString());
  EXPECT_EQ(failureOf([&] { fs.readString(QStringLiteral("/missing")); }),
            FileSystemError::fileMissing);
}

TEST(TestableFileSystemTest, ListsOnlyDirectChildrenOfWholeComponents) {
  // The entries are near misses for the folder "/a". "/ab" shares only its first letters, "/a/y/z"
  // lies a level too deep and has no entry for "/a/y", and "/a/x/a/w" contains "/a" a second time
  // further on.
  TestableFileSystem fs({
      {QStringLiteral("/a/x"), FakeFile::text({})},
      {QStringLiteral("/a/y/z"), FakeFile::text({})},
      {QStringLiteral("/ab"), FakeFile::text({})},
      {QStringLiteral("/ab/c"), FakeFile::text({})},
      {QStringLiteral("/a/x/a/w"), FakeFile::text({})},
  });
  EXPECT_EQ(fs.listDirectory(QStringLiteral("/a")), QStringList{"x"});
  EXPECT_EQ(fs.listDirectory(QStringLiteral("/a/")), QStringList{"x"});
  // Only now is "y" listed: a folder is not inferred from the entries beneath it. For the same
  // reason the root lists "ab" alone, since "/a" has no entry. A missing folder gives an empty
  // list, not an error.
  fs.setFile(QStringLiteral("/a/y"), FakeFile::directory());
  EXPECT_EQ(sorted(fs.listDirectory(QStringLiteral("/a"))), (QStringList{"x", "y"}));
  EXPECT_EQ(sorted(fs.listDirectory(QStringLiteral("/"))), QStringList{"ab"});
  EXPECT_TRUE(fs.listDirectory(QStringLiteral("/missing")).isEmpty());
}

TEST(TestableFileSystemTest, RemoveTakesWholeComponentsAndDoesNotExpand) {
  const FakeFiles start{
      {QStringLiteral("/a/b"), FakeFile::directory()},
      {QStringLiteral("/a/b/x"), FakeFile::text({})},
      {QStringLiteral("/a/bc"), FakeFile::directory()},
      {QStringLiteral("/a/bc/x"), FakeFile::text({})},
      {QStringLiteral("/a/b.conf"), FakeFile::text({})},
      {QStringLiteral("/home/dev/x"), FakeFile::text({})},
  };
  TestableFileSystem fs(start, QStringLiteral("/home/dev"));
  // Takes "/a/b" and "/a/b/x" but leaves "/a/bc" and "/a/b.conf", whose paths merely begin with
  // the same characters.
  fs.remove(QStringLiteral("/a/b"));
  EXPECT_EQ(keys(fs.files()), (QStringList{"/a/b.conf", "/a/bc", "/a/bc/x", "/home/dev/x"}));
  // remove reads "~" as a plain name and finds no such entry, while pathExists expands it and
  // still sees "/home/dev/x". Removing a path without an entry does not throw, and removing the
  // root empties the map.
  fs.remove(QStringLiteral("~/x"));
  EXPECT_TRUE(fs.pathExists(QStringLiteral("~/x")));
  fs.remove(QStringLiteral("/missing"));
  fs.remove(QStringLiteral("/"));
  EXPECT_TRUE(fs.files().empty());
}

TEST(TestableFileSystemTest, MoveReplacesOnlyTheLeadingComponents) {
  TestableFileSystem fs({
      {QStringLiteral("/a/b"), FakeFile::directory()},
      {QStringLiteral("/a/b/x"), FakeFile::text(QStringLiteral("moved"))},
      {QStringLiteral("/a/b/a/b"), FakeFile::text(QStringLiteral("inner"))},
      {QStringLiteral("/a/bc"), FakeFile::text(QStringLiteral("stays"))},
      {QStringLiteral("/c/x"), FakeFile::text(QStringLiteral("replaced"))},
      {QStringLiteral("/c/y"), FakeFile::text(QStringLiteral("kept"))},
  });
  // Moving onto a used path merges: "/c/x" is overwritten by the moved file, "/c/y" stays. Only
  // the leading "/a/b" is exchanged, so "/a/b/a/b" becomes "/c/a/b"; replacing each occurrence
  // would give "/c/c".
  fs.move(QStringLiteral("/a/b"), QStringLiteral("/c"));
  EXPECT_EQ(fs.files(), (FakeFiles{
                            {QStringLiteral("/a/bc"), FakeFile::text(QStringLiteral("stays"))},
                            {QStringLiteral("/c"), FakeFile::directory()},
                            {QStringLiteral("/c/a/b"), FakeFile::text(QStringLiteral("inner"))},
                            {QStringLiteral("/c/x"), FakeFile::text(QStringLiteral("moved"))},
                            {QStringLiteral("/c/y"), FakeFile::text(QStringLiteral("kept"))},
                        }));
}

TEST(TestableFileSystemTest, SymlinkDestinationNeedsALinkToAnEntry) {
  TestableFileSystem fs({
      {QStringLiteral("/etc/php.ini"), FakeFile::text({})},
      {QStringLiteral("/etc/relative"), FakeFile::symlink(QStringLiteral("php.ini"))},
      {QStringLiteral("/bin/php"), FakeFile::symlink(QStringLiteral("/etc/php.ini"))},
      {QStringLiteral("/bin/dangling"), FakeFile::symlink(QStringLiteral("/nowhere"))},
      {QStringLiteral("/bin/empty"), FakeFile{Type::symlink, std::nullopt, false}},
  });
  // The stored target comes back as written, so the relative "php.ini" is not turned into a full
  // path. It is still resolved against the link's folder to check that an entry exists there.
  EXPECT_EQ(fs.symlinkDestination(QStringLiteral("/bin/php")), QStringLiteral("/etc/php.ini"));
  EXPECT_EQ(fs.symlinkDestination(QStringLiteral("/etc/relative")), QStringLiteral("php.ini"));
  const struct {
    const char* path;
    FileSystemError::Code code;
  } failures[] = {
      {"/missing", FileSystemError::fileMissing},
      {"/etc/php.ini", FileSystemError::notSymlink},
      {"/bin/dangling", FileSystemError::invalidSymlink},
      {"/bin/empty", FileSystemError::invalidSymlink},
  };
  // A path without an entry, an entry that is no link and a link that leads nowhere have separate
  // codes. A link with no target stored counts as leading nowhere.
  for (const auto& c : failures) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(failureOf([&] { fs.symlinkDestination(QString::fromUtf8(c.path)); }), c.code);
  }
  // Existence concerns the link's own entry, so a link without a reachable target still exists and
  // counts as a file.
  EXPECT_TRUE(fs.fileExists(QStringLiteral("/bin/dangling")));
  EXPECT_TRUE(fs.isSymlink(QStringLiteral("/bin/dangling")));
}

TEST(TestableFileSystemTest, TestsReadTheEntrysType) {
  TestableFileSystem fs({
      {QStringLiteral("/binary"), FakeFile::binary()},
      {QStringLiteral("/text"), FakeFile::text({})},
      {QStringLiteral("/locked"), FakeFile::text({}, true)},
      {QStringLiteral("/dir"), FakeFile::directory()},
      {QStringLiteral("/link"), FakeFile::symlink(QStringLiteral("/dir"))},
  });
  const struct {
    const char* path;
    // The columns follow the order of the checks in the loop. "/link" points to a folder but is
    // answered from its own entry: it counts as a file and a link, not as a directory. Only the
    // read-only mark and a missing entry make a path unwritable.
    bool executable, writable, exists, file, directory, symlink;
  } cases[] = {
      {"/binary", true, true, true, true, false, false},
      {"/text", false, true, true, true, false, false},
      {"/locked", false, false, true, true, false, false},
      {"/dir", false, true, true, false, true, false},
      {"/link", false, true, true, true, false, true},
      {"/missing", false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(fs.isExecutableFile(path), c.executable);
    EXPECT_EQ(fs.isWritableFile(path), c.writable);
    EXPECT_EQ(fs.pathExists(path), c.exists);
    EXPECT_EQ(fs.fileExists(path), c.file);
    EXPECT_EQ(fs.directoryExists(path), c.directory);
    EXPECT_EQ(fs.isDirectory(path), c.directory);
    EXPECT_EQ(fs.isSymlink(path), c.symlink);
  }
}

TEST(TestableFileSystemTest, MakeExecutableTurnsATextFileIntoABinaryOne) {
  TestableFileSystem fs({{QStringLiteral("/s.sh"), FakeFile::text(QStringLiteral("#!"))},
                         {QStringLiteral("/dir"), FakeFile::directory()}});
  fs.makeExecutable(QStringLiteral("/s.sh"));
  // On a folder the call does nothing and does not throw, unlike the call on a missing path below.
  fs.makeExecutable(QStringLiteral("/dir"));
  EXPECT_EQ(fs.file(QStringLiteral("/s.sh")), FakeFile::binary(QStringLiteral("#!")));
  EXPECT_EQ(fs.file(QStringLiteral("/dir")), FakeFile::directory());
  EXPECT_EQ(failureOf([&] { fs.makeExecutable(QStringLiteral("/missing")); }),
            FileSystemError::fileMissing);
}

TEST(TestableFileSystemTest, TheTildeIsTheDoublesOwnHomeFolder) {
  TestableFileSystem fs({}, QStringLiteral("/home/one"));
  fs.writeString(QStringLiteral("~/a"), QStringLiteral("1"));
  // Affects only later expansions. The first "~/a" was already stored as "/home/one/a" and stays
  // there, so the second write creates a separate entry. In "/srv/my~app/php.ini~" the tildes are
  // not a leading component and remain.
  fs.setHomeDirectory(QStringLiteral("/home/two"));
  fs.writeString(QStringLiteral("~/a"), QStringLiteral("2"));
  fs.writeString(QStringLiteral("/srv/my~app/php.ini~"), QStringLiteral("3"));
  EXPECT_EQ(fs.homeDirectory(), QStringLiteral("/home/two"));
  EXPECT_EQ(keys(fs.files()), (QStringList{"/home/one/a", "/home/two/a", "/srv/my~app/php.ini~"}));

  // The operations that take full paths read "~" as a name, as the disk does.
  fs.setFile(QStringLiteral("/home/two/link"), FakeFile::symlink(QStringLiteral("/home/two/a")));
  fs.setFile(QStringLiteral("/home/two/dir"), FakeFile::directory());
  EXPECT_TRUE(fs.listDirectory(QStringLiteral("~")).isEmpty());
  EXPECT_FALSE(fs.isSymlink(QStringLiteral("~/link")));
  EXPECT_FALSE(fs.isDirectory(QStringLiteral("~/dir")));
  EXPECT_EQ(failureOf([&] { fs.symlinkDestination(QStringLiteral("~/link")); }),
            FileSystemError::fileMissing);
  // There is no entry literally named "~/a", so both calls leave the map alone without an error.
  // readString does expand the tilde and still finds "2" in "/home/two/a".
  fs.move(QStringLiteral("~/a"), QStringLiteral("/moved"));
  fs.remove(QStringLiteral("~/a"));
  EXPECT_EQ(fs.readString(QStringLiteral("~/a")), QStringLiteral("2"));
  EXPECT_FALSE(fs.pathExists(QStringLiteral("/moved")));
}

TEST(TestableFileSystemTest, ServesSeveralThreadsAtOnce) {
  TestableFileSystem fs;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&fs, t] {
      // Each thread works below its own folder, such as "/t0", so the final counts can be foretold
      // while all four change the same map. Every round leaves its numbered folder behind and
      // removes only the file in it.
      for (int i = 0; i < 200; ++i) {
        const QString folder = QStringLiteral("/t%1").arg(t);
        fs.createDirectory(folder + QStringLiteral("/%1").arg(i), true);
        fs.writeString(folder + QStringLiteral("/%1/file").arg(i), QStringLiteral("x"));
        fs.listDirectory(folder);
        fs.remove(folder + QStringLiteral("/%1/file").arg(i));
      }
    });
  }
  // Joining comes first because the threads use fs by reference, and destroying a thread that has
  // not been joined ends the program.
  for (auto& thread : threads) {
    thread.join();
  }
  for (int t = 0; t < 4; ++t) {
    // The 200 rounds leave the folders 0 to 199; a lost or damaged update would change the number.
    EXPECT_EQ(fs.listDirectory(QStringLiteral("/t%1").arg(t)).size(), 200);
  }
}

TEST(FakeFileJsonTest, ReadOnlyTextFileHasItsDocumentedForm) {
  const FakeFile file = FakeFile::text(QStringLiteral("memory_limit = 128M"), true);
  // The kind is written as an object whose single key names it and whose value is an empty object,
  // not as a plain string.
  EXPECT_EQ(file.toJson(),
            parse(R"({"type": {"text": {}}, "content": "memory_limit = 128M", "readOnly": true})"));
}

TEST(FakeFileJsonTest, EveryKindRoundTrips) {
  const FakeFile files[] = {
      FakeFile::binary(QStringLiteral("#!/bin/sh")),
      FakeFile::text(QStringLiteral("ünïcode\n"), true),
      FakeFile::directory(),
      FakeFile::symlink(QStringLiteral("../Cellar/php/8.3/bin/php")),
  };
  for (const FakeFile& file : files) {
    SCOPED_TRACE(fakeFileTypeName(file.type).toStdString());
    EXPECT_EQ(FakeFile::fromJson(file.toJson()), file);
  }
}

TEST(FakeFileJsonTest, ContentIsOptional) {
  const FakeFile file =
      FakeFile::fromJson(parse(R"({"type": {"directory": {}}, "readOnly": false})"));
  // Content left out stays absent after decoding and is not written as null or as an empty text on
  // encoding, so a folder keeps its short form.
  EXPECT_FALSE(file.content.has_value());
  EXPECT_FALSE(file.toJson().contains(QStringLiteral("content")));
}

TEST(FakeFileJsonTest, DecodingErrorsNameTheMember) {
  const struct {
    const char* json;
    const char* message;
    const char* path;
  } cases[] = {
      {R"({"type": {}, "readOnly": false})", "Invalid number of keys found, expected one.", "type"},
      {R"({"type": {"text": {}, "binary": {}}, "readOnly": false})",
       "Invalid number of keys found, expected one.", "type"},
      {R"({"type": {"text": {}}})", "The required member is missing.", "readOnly"},
      {R"({"readOnly": true})", "The required member is missing.", "type"},
      {R"({"type": {"text": {}}, "content": 3, "readOnly": true})", "Expected a string.",
       "content"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      FakeFile::fromJson(parse(c.json));
      // Reached only when nothing was thrown; without it, a document accepted by mistake would
      // pass the test.
      ADD_FAILURE() << "decoded";
    } catch (const JsonDecodeError& error) {
      EXPECT_EQ(error.message, QString::fromUtf8(c.message));
      EXPECT_EQ(error.path, QString::fromUtf8(c.path));
    }
  }
}

TEST(FakeFileJsonTest, AFileSystemRoundTripsAndNamesTheBrokenEntry) {
  // The entry for "bin/php" is a link without a matching target entry, which decoding accepts. The
  // second argument becomes the home folder, which is not part of the JSON.
  const auto fs = TestableFileSystem::fromJson(parse(R"({
    "/opt/homebrew/bin/php": {"type": {"symlink": {}}, "content": "../Cellar/php/bin/php",
                              "readOnly": false},
    "/opt/homebrew/etc/php/8.3/php.ini": {"type": {"text": {}}, "content": "x=1", "readOnly": true}
  })"),
                                               QStringLiteral("/home/dev"));
  EXPECT_EQ(fs->homeDirectory(), QStringLiteral("/home/dev"));
  EXPECT_EQ(fs->readString(QStringLiteral("/opt/homebrew/etc/php/8.3/php.ini")),
            QStringLiteral("x=1"));
  EXPECT_EQ(TestableFileSystem::filesFromJson(fs->toJson()), fs->files());

  try {
    TestableFileSystem::filesFromJson(parse(R"({"/etc/php.ini": {"type": {"text": {}}}})"));
    ADD_FAILURE() << "decoded";
  } catch (const JsonDecodeError& error) {
    // The file's own path is the outer member name, so the error path is "/etc/php.ini" joined by
    // a dot to "readOnly". As the name contains dots itself, such a path cannot be split back at
    // its dots.
    EXPECT_EQ(error.path, QStringLiteral("/etc/php.ini.readOnly"));
  }
}

}  // namespace
