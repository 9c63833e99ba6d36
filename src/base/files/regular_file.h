#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads files whose place a user or a cloned repository decides (a site folder, Valet's folders,
// the configuration file). Such a path may be a link to a device that never ends (/dev/zero), a
// named pipe that blocks the reader for ever, or a file of any size; only a regular file (after
// following links) of at most `limit` bytes is read.
namespace RegularFile {

// Throws FileSystemError for anything else: a missing or unreadable file, another kind of file,
// or more than `limit` bytes.
QByteArray read(const QString& path, qint64 limit);

// The same, with no value in place of the error; the caller logs its own line.
std::optional<QByteArray> readIfRegular(const QString& path, qint64 limit);

// Caps that fit the kinds of file read: far beyond any real one, far below harm.
inline constexpr qint64 smallFileLimit = 1024 * 1024;     // .valetrc, Nginx files, settings
inline constexpr qint64 documentLimit = 4 * 1024 * 1024;  // composer.json
inline constexpr qint64 generalLimit = 8 * 1024 * 1024;   // everything else read as text

}  // namespace RegularFile
