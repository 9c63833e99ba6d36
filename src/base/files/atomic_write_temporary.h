#pragma once

#include <QByteArray>

#include <sys/types.h>

// The temporary files of an atomic write: ".corvane-<hash of the target's name>-<pid>-XXXXXX" in
// the target's folder. The name is short whatever the target's length (a target may use all of
// the 255 bytes a name may have), and it tells which file and which process a temporary belongs
// to, so leftovers of a write that was killed can be found and removed.
namespace AtomicWriteTemporary {

// What every temporary of `targetName` begins with, up to the owner's pid.
QByteArray prefixFor(const QByteArray& targetName);

// The template for mkstemp of a write of `targetName` by the process `owner`.
QByteArray templateFor(const QByteArray& targetName, pid_t owner);

// Removes the temporaries of `targetName` in `folder` whose writer has gone: its process no longer
// runs, or the file has not changed for an hour (a pid that came back for another process).
// Another live writer's temporary stays.
void removeStale(const QByteArray& folder, const QByteArray& targetName);

}  // namespace AtomicWriteTemporary
