/*
 * Passes the whole text as one argument, so pipes and redirections in it work; error text goes to
 * this process's own standard error.
 */
#include "base/process/run_shell_synchronously.h"

#include "base/process/child_process.h"

QString runShellSynchronously(const QString& command) {
  ChildProcess child(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
  child.setErrorOutput(ChildProcess::ErrorOutput::inherited);
  return child.run().out;
}
