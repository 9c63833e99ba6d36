#pragma once

#include "base/files/file_system_protocol.h"

#include <QString>

// The full path with every symbolic link in it resolved, component by component, through the
// given file system (so the in-memory double resolves its own links). A path that does not lead
// to an existing entry, a relative path, or a loop of links gives the path unchanged.
QString resolvingSymlinks(FileSystemProtocol& fileSystem, const QString& path);
