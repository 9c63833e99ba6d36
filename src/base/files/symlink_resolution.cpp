/*
 * Resolves links by moving path components from a pending list to a resolved one. A link's
 * destination goes back to the front of the pending list, so links within destinations are
 * resolved too.
 */
#include "base/files/symlink_resolution.h"

#include <QStringList>

namespace {

// The same limit the kernel puts on links followed in one lookup.
constexpr int maximumLinksFollowed = 40;

// ".." is kept, because its meaning depends on whether the component before it is a link.
QStringList componentsOf(const QString& path) {
  QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  components.removeAll(QStringLiteral("."));
  return components;
}

QString joined(const QStringList& components) {
  return QLatin1Char('/') + components.join(QLatin1Char('/'));
}

// A failed lookup counts as "not a link"; the existence check at the end settles whether the path
// leads anywhere.
bool isLink(FileSystemProtocol& fileSystem, const QString& path) {
  try {
    return fileSystem.isSymlink(path);
  } catch (...) {
    return false;
  }
}

}  // namespace

QString resolvingSymlinks(FileSystemProtocol& fileSystem, const QString& path) {
  if (!path.startsWith(QLatin1Char('/'))) {
    return path;
  }
  QStringList resolved;
  QStringList pending = componentsOf(path);
  int followed = 0;
  while (!pending.isEmpty()) {
    const QString component = pending.takeFirst();
    if (component == QLatin1String("..")) {
      // At the root there is nothing to remove, so ".." stays there.
      if (!resolved.isEmpty()) {
        resolved.removeLast();
      }
      continue;
    }
    const QString candidate = joined(resolved + QStringList{component});
    if (!isLink(fileSystem, candidate)) {
      resolved.append(component);
      continue;
    }
    if (++followed > maximumLinksFollowed) {
      return path;
    }
    QString destination;
    try {
      destination = fileSystem.symlinkDestination(candidate);
    } catch (...) {
      return path;
    }
    // A relative destination continues from the link's own folder, since the link was never added
    // to `resolved`. For "/a/l/c" with "l" pointing to "../b", pending becomes "..", "b", "c" and
    // the result is "/b/c".
    if (destination.startsWith(QLatin1Char('/'))) {
      resolved.clear();
    }
    pending = componentsOf(destination) + pending;
  }
  const QString result = joined(resolved);
  return fileSystem.pathExists(result) ? result : path;
}
