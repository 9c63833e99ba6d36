#pragma once

#include "base/doubles/fake_file.h"
#include "base/files/file_system_protocol.h"

#include <QJsonObject>
#include <QJsonValue>

#include <memory>
#include <mutex>
#include <optional>

// The disk in memory: every file, folder and symbolic link is one entry of a map keyed by full
// path, with a home folder of its own that "~" stands for. Failures are FileSystemErrors with the
// codes fileMissing, alreadyExists, notSymlink and invalidSymlink. "~" is expanded by the same
// operations as on the disk; the others take their path as it is. Paths are cleaned ("/a/b/" and
// "/a//b" are "/a/b") where entries are stored as well as where they are looked up, and operations
// on a path prefix (remove, move, listDirectory) work on whole components, so /a/b never touches
// /a/bc. Safe to use from several threads.
class TestableFileSystem : public FileSystemProtocol {
public:
  static QString defaultHomeDirectory();

  explicit TestableFileSystem(FakeFiles files = {}, QString homeDirectory = defaultHomeDirectory());

  // The form of a test configuration's "filesystem" member: an object from path to FakeFile.
  // Throws JsonDecodeError, whose path starts with the entry's path.
  static FakeFiles filesFromJson(const QJsonValue& value);
  static QJsonObject filesToJson(const FakeFiles& files);
  static std::shared_ptr<TestableFileSystem> fromJson(
      const QJsonValue& value, const QString& homeDirectory = defaultHomeDirectory());
  QJsonObject toJson() const;

  FakeFiles files() const;
  void setFiles(FakeFiles files);
  // The entry stored under this path, cleaned; "~" is not expanded.
  std::optional<FakeFile> file(const QString& path) const;
  void setFile(const QString& path, const FakeFile& file);

  QString homeDirectory() const override;
  void setHomeDirectory(const QString& path);

  // Adds a folder entry for every folder on the way to `path`, and `path` itself, that has none;
  // entries already there, of any type, stay as they are.
  void createIntermediateDirectories(const QString& path);

  // Makes missing parents whatever the flag says. Fails with alreadyExists when an entry is
  // there, except for a folder when the flag is set, which is left as it is.
  void createDirectory(const QString& path, bool withIntermediateDirectories) override;
  // Stores a text entry; an existing file keeps its type and read-only flag and gets the new
  // text. A symbolic link is followed to its final target, which is created when missing. The
  // parent folder is neither needed nor made.
  void writeString(const QString& path, const QString& text) override;
  // The entry's content, empty when it has none (a folder). A link's content is its destination.
  QString readString(const QString& path) override;
  // The direct children of the folder; never fails, no entry gives an empty list.
  QStringList listDirectory(const QString& path) override;
  // Fails unless the entry is a link whose destination has an entry.
  QString symlinkDestination(const QString& path) override;
  // Never fails: the entry and everything under it get new keys, replacing entries there.
  void move(const QString& from, const QString& to) override;
  // Never fails: deletes the entry and everything under it.
  void remove(const QString& path) override;
  // A text file becomes a binary one; a link is followed to its target.
  void makeExecutable(const QString& path) override;
  bool isExecutableFile(const QString& path) override;
  bool isWritableFile(const QString& path) override;
  bool pathExists(const QString& path) override;
  bool fileExists(const QString& path) override;
  bool directoryExists(const QString& path) override;
  bool isSymlink(const QString& path) override;
  bool isDirectory(const QString& path) override;

private:
  // The key of a path for the operations that expand "~". The caller holds the lock, as for
  // every helper below.
  QString locate(const QString& path) const;
  const FakeFile* find(const QString& key) const;
  FakeFile* find(const QString& key);
  bool hasType(const QString& key, std::initializer_list<FakeFileType> types) const;
  QString resolveLinks(const QString& key, const QString& path) const;
  void addIntermediateDirectories(const QString& key);

  mutable std::mutex mutex;
  FakeFiles entries;
  QString home;
};
