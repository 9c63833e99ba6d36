/*
 * Plays a file system on a sorted map. A public operation on a path takes the lock, turns the path
 * into a key with locate or clean, and reaches the entry through find, hasType or resolveLinks.
 * The mutex is not recursive, so the private helpers do not lock, and code that holds it must not
 * call a public method that does. Sorting keeps keys with a common beginning together, so
 * listDirectory, move and remove walk one stretch of the map.
 */
#include "base/doubles/testable_file_system.h"

#include "base/files/tilde_expansion.h"
#include "base/text/json_decoding.h"

#include <QDir>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// An empty path stays empty; createDirectory tests for that.
QString clean(const QString& path) {
  return path.isEmpty() ? path : QDir::cleanPath(path);
}

// What every key below the folder `path` starts with.
QString childPrefix(const QString& path) {
  // The root already ends in a slash; a second one would give "//", which begins no cleaned key.
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool isAtOrUnder(const QString& key, const QString& path) {
  return key == path || key.startsWith(childPrefix(path));
}

// A link's destination as a key: a relative one counts from the link's own folder.
QString destinationKey(const QString& linkKey, const QString& destination) {
  if (destination.startsWith(QLatin1Char('/'))) {
    return clean(destination);
  }
  const qsizetype slash = linkKey.lastIndexOf(QLatin1Char('/'));
  // For a link at "/l" the last slash is at 0 and left(0) would be empty, hence the root. A link
  // "/a/b/l" to "../c" gives the folder "/a/b", then "/a/b/../c", cleaned to "/a/c".
  const QString folder = slash <= 0 ? QStringLiteral("/") : linkKey.left(slash);
  return clean(childPrefix(folder) + destination);
}

FileSystemError failure(FileSystemError::Code code, const QString& path) {
  return FileSystemError(code, path);
}

// Entries are looked up by their cleaned path, so they are stored under it too: one given as
// "/a/b/" or "/a//b" would otherwise never be found.
FakeFiles cleanedKeys(FakeFiles files) {
  FakeFiles cleaned;
  // Two keys may clean to the same path, such as "/a/b" and "/a/b/"; the one later in the map's
  // order, here "/a/b/", wins.
  for (auto& [path, file] : files) {
    cleaned.insert_or_assign(clean(path), std::move(file));
  }
  return cleaned;
}

}  // namespace

QString TestableFileSystem::defaultHomeDirectory() {
  return QStringLiteral("/Users/user");
}

TestableFileSystem::TestableFileSystem(FakeFiles files, QString homeDirectory)
    : entries(cleanedKeys(std::move(files))), home(std::move(homeDirectory)) {
}

FakeFiles TestableFileSystem::filesFromJson(const QJsonValue& value) {
  const QJsonObject object = Json::asObject(value, QString());
  FakeFiles files;
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    try {
      files.insert_or_assign(it.key(), FakeFile::fromJson(it.value()));
    } catch (const JsonDecodeError& error) {
      throw error.within(it.key());
    }
  }
  return files;
}

QJsonObject TestableFileSystem::filesToJson(const FakeFiles& files) {
  QJsonObject object;
  for (const auto& [path, file] : files) {
    object.insert(path, file.toJson());
  }
  return object;
}

std::shared_ptr<TestableFileSystem> TestableFileSystem::fromJson(const QJsonValue& value,
                                                                 const QString& homeDirectory) {
  return std::make_shared<TestableFileSystem>(filesFromJson(value), homeDirectory);
}

QJsonObject TestableFileSystem::toJson() const {
  // files() locks and returns a copy, so the conversion runs on a snapshot with the lock released.
  return filesToJson(files());
}

FakeFiles TestableFileSystem::files() const {
  const std::lock_guard lock(mutex);
  return entries;
}

void TestableFileSystem::setFiles(FakeFiles files) {
  const std::lock_guard lock(mutex);
  entries = cleanedKeys(std::move(files));
}

std::optional<FakeFile> TestableFileSystem::file(const QString& path) const {
  const std::lock_guard lock(mutex);
  if (const FakeFile* found = find(clean(path))) {
    // Copied while the lock is held: the pointer leads into the map, and another thread may change
    // or erase the entry afterwards.
    return *found;
  }
  return std::nullopt;
}

void TestableFileSystem::setFile(const QString& path, const FakeFile& file) {
  const std::lock_guard lock(mutex);
  entries.insert_or_assign(clean(path), file);
}

QString TestableFileSystem::homeDirectory() const {
  const std::lock_guard lock(mutex);
  return home;
}

void TestableFileSystem::setHomeDirectory(const QString& path) {
  const std::lock_guard lock(mutex);
  home = path;
}

QString TestableFileSystem::locate(const QString& path) const {
  return clean(expandTilde(path, home));
}

const FakeFile* TestableFileSystem::find(const QString& key) const {
  const auto found = entries.find(key);
  return found == entries.end() ? nullptr : &found->second;
}

FakeFile* TestableFileSystem::find(const QString& key) {
  const auto found = entries.find(key);
  return found == entries.end() ? nullptr : &found->second;
}

// A link is not followed, so a link to a binary matches symlink and not binary. A missing entry
// matches nothing.
bool TestableFileSystem::hasType(const QString& key,
                                 std::initializer_list<FakeFileType> types) const {
  const FakeFile* found = find(key);
  return found && std::find(types.begin(), types.end(), found->type) != types.end();
}

// Follows a link only at the full key, not one in the middle of a path. The result may be a key
// without an entry, which writeString then creates and makeExecutable reports as missing. `path`
// is there for the error, which names what the caller passed.
QString TestableFileSystem::resolveLinks(const QString& key, const QString& path) const {
  // The bound ends cycles such as "/a" to "/b" to "/a". The last round must find something other
  // than a link, so 39 links in a row resolve and 40 fail.
  constexpr int maximumHops = 40;
  QString current = key;
  for (int hop = 0; hop < maximumHops; ++hop) {
    const FakeFile* found = find(current);
    if (!found || found->type != FakeFileType::symlink) {
      return current;
    }
    if (!found->content) {
      throw failure(FileSystemError::invalidSymlink, path);
    }
    current = destinationKey(current, *found->content);
  }
  throw failure(FileSystemError::invalidSymlink, path);
}

void TestableFileSystem::addIntermediateDirectories(const QString& key) {
  // "/a/b" gives "/", "/a" and "/a/b"; a relative path is read as if it began with "/".
  QString running;
  for (const QString& piece : key.split(QLatin1Char('/'))) {
    // The pieces of "/a/b" are "", "a" and "b": the empty one makes "/", and the test for "/"
    // keeps the next step from making "//a".
    running = running == QLatin1String("/") ? running + piece : running + QLatin1Char('/') + piece;
    entries.try_emplace(running, FakeFile::directory());
  }
}

void TestableFileSystem::createIntermediateDirectories(const QString& path) {
  const std::lock_guard lock(mutex);
  addIntermediateDirectories(locate(path));
}

void TestableFileSystem::createDirectory(const QString& path, bool withIntermediateDirectories) {
  const std::lock_guard lock(mutex);
  const QString key = locate(path);
  // An empty key splits into one empty piece, so without this test the call would end up at "/"
  // and succeed.
  if (key.isEmpty()) {
    throw failure(FileSystemError::fileMissing, path);
  }
  if (const FakeFile* found = find(key)) {
    if (withIntermediateDirectories && found->type == FakeFileType::directory) {
      return;
    }
    throw failure(FileSystemError::alreadyExists, path);
  }
  addIntermediateDirectories(key);
}

void TestableFileSystem::writeString(const QString& path, const QString& text) {
  const std::lock_guard lock(mutex);
  const QString key = resolveLinks(locate(path), path);
  FakeFile* found = find(key);
  if (!found) {
    entries.insert_or_assign(key, FakeFile::text(text));
  } else if (found->type == FakeFileType::directory) {
    throw failure(FileSystemError::alreadyExists, path);
  } else {
    found->content = text;
  }
}

QString TestableFileSystem::readString(const QString& path) {
  const std::lock_guard lock(mutex);
  const FakeFile* found = find(locate(path));
  if (!found) {
    throw failure(FileSystemError::fileMissing, path);
  }
  return found->content.value_or(QString());
}

QStringList TestableFileSystem::listDirectory(const QString& path) {
  const std::lock_guard lock(mutex);
  const QString prefix = childPrefix(clean(path));
  QStringList names;
  for (auto it = entries.lower_bound(prefix); it != entries.end() && it->first.startsWith(prefix);
       ++it) {
    const QString name = it->first.mid(prefix.size());
    // The root's own key leaves an empty name, and "/a/b/c" listed from "/a" leaves "b/c"; both
    // are dropped. So "b" shows up only if "/a/b" has an entry of its own.
    if (!name.isEmpty() && !name.contains(QLatin1Char('/'))) {
      names.append(name);
    }
  }
  return names;
}

QString TestableFileSystem::symlinkDestination(const QString& path) {
  const std::lock_guard lock(mutex);
  const QString key = clean(path);
  const FakeFile* found = find(key);
  if (!found) {
    throw failure(FileSystemError::fileMissing, path);
  }
  if (found->type != FakeFileType::symlink) {
    throw failure(FileSystemError::notSymlink, path);
  }
  // Only one step is checked: a destination that is itself a link is enough. The destination is
  // returned as stored, so a relative one stays relative.
  if (!found->content || !find(destinationKey(key, *found->content))) {
    throw failure(FileSystemError::invalidSymlink, path);
  }
  return *found->content;
}

void TestableFileSystem::move(const QString& from, const QString& to) {
  const std::lock_guard lock(mutex);
  const QString source = clean(from);
  const QString target = clean(to);
  // The root cannot be moved, and a move onto itself changes nothing.
  if (source == target || source == QLatin1String("/")) {
    return;
  }
  std::vector<std::pair<QString, FakeFile>> moved;
  // Entries are put back only after the walk: with a target under the source, such as "/a" to
  // "/a/b", new keys would otherwise land in the stretch being walked. A key that merely begins
  // alike is stepped over and does not end the loop, because "/a-b" sorts between "/a" and "/a/b".
  for (auto it = entries.lower_bound(source);
       it != entries.end() && it->first.startsWith(source);) {
    if (isAtOrUnder(it->first, source)) {
      // Moving "/a" to "/b" turns "/a/x" into "/b" plus "/x"; the source itself leaves an empty
      // rest and becomes "/b".
      moved.emplace_back(target + it->first.mid(source.size()), std::move(it->second));
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, file] : moved) {
    // Entries already under the target stay unless a moved key replaces them, so two folders
    // merge.
    entries.insert_or_assign(key, std::move(file));
  }
}

void TestableFileSystem::remove(const QString& path) {
  const std::lock_guard lock(mutex);
  const QString key = clean(path);
  for (auto it = entries.lower_bound(key); it != entries.end() && it->first.startsWith(key);) {
    it = isAtOrUnder(it->first, key) ? entries.erase(it) : std::next(it);
  }
}

void TestableFileSystem::makeExecutable(const QString& path) {
  const std::lock_guard lock(mutex);
  FakeFile* found = find(resolveLinks(locate(path), path));
  if (!found) {
    throw failure(FileSystemError::fileMissing, path);
  }
  // A binary or a folder passes unchanged and without an error.
  if (found->type == FakeFileType::text) {
    found->type = FakeFileType::binary;
  }
}

bool TestableFileSystem::isExecutableFile(const QString& path) {
  const std::lock_guard lock(mutex);
  return hasType(locate(path), {FakeFileType::binary});
}

bool TestableFileSystem::isWritableFile(const QString& path) {
  const std::lock_guard lock(mutex);
  const FakeFile* found = find(locate(path));
  return found && !found->readOnly;
}

bool TestableFileSystem::pathExists(const QString& path) {
  const std::lock_guard lock(mutex);
  return find(locate(path)) != nullptr;
}

bool TestableFileSystem::fileExists(const QString& path) {
  const std::lock_guard lock(mutex);
  // A link counts as a file whatever it points to, even a folder or nothing.
  return hasType(locate(path), {FakeFileType::binary, FakeFileType::text, FakeFileType::symlink});
}

bool TestableFileSystem::directoryExists(const QString& path) {
  const std::lock_guard lock(mutex);
  return hasType(locate(path), {FakeFileType::directory});
}

bool TestableFileSystem::isSymlink(const QString& path) {
  const std::lock_guard lock(mutex);
  return hasType(clean(path), {FakeFileType::symlink});
}

bool TestableFileSystem::isDirectory(const QString& path) {
  const std::lock_guard lock(mutex);
  return hasType(clean(path), {FakeFileType::directory});
}
