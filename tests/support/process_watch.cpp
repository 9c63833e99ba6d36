/*
 * Answers from the kernel's own records: signals, /proc and waitpid.
 */
#include "process_watch.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>

#include <sys/wait.h>

bool ProcessWatch::runs(pid_t pid) {
  // Signal 0 delivers nothing and only checks; an error other than ESRCH still means the process
  // exists.
  if (::kill(pid, 0) != 0 && errno == ESRCH) {
    return false;
  }
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray line = stat.readAll();
  // The name may itself contain ')', as in "7 (a) b) Z 1", so the state follows the last one.
  const qsizetype nameEnd = line.lastIndexOf(')');
  return nameEnd < 0 || line.mid(nameEnd + 2, 1) != "Z";
}

int ProcessWatch::openDescriptorCount() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                              .size());
}

bool ProcessWatch::hasNoChildren() {
  int status = 0;
  return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}
