#include "base/process/process_group.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>

namespace {

#if defined(__linux__)
// From /proc/<pid>/stat ("pid (name) state ppid pgrp ..."): whether the process is in `group`
// and has not ended. The name may hold blanks and parentheses, so fields count from the last ")".
bool isLiveMemberOf(const QString& pid, pid_t group) {
  QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
  if (!stat.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray line = stat.readAll();
  const qsizetype nameEnd = line.lastIndexOf(')');
  if (nameEnd < 0) {
    return false;
  }
  const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
  if (fields.size() < 3) {
    return false;
  }
  const QByteArray& state = fields[0];
  const bool ended = state == "Z" || state == "X" || state == "x";
  return !ended && fields[2].toLongLong() == group;
}

bool anyLiveMember(pid_t group) {
  const QStringList pids =
      QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  if (pids.isEmpty()) {
    return true;  // no /proc to look into: the group counts as running
  }
  for (const QString& pid : pids) {
    if (pid.front().isDigit() && isLiveMemberOf(pid, group)) {
      return true;
    }
  }
  return false;
}
#else
// Elsewhere init reaps orphans at once, so a group that still answers still runs.
bool anyLiveMember(pid_t) {
  return true;
}
#endif

}  // namespace

bool ProcessGroup::sendSignal(pid_t group, int signalNumber) {
  return ::kill(-group, signalNumber) == 0 || errno != ESRCH;
}

bool ProcessGroup::hasLiveMembers(pid_t group) {
  if (::kill(-group, 0) != 0 && errno == ESRCH) {
    return false;
  }
  return anyLiveMember(group);
}
