#pragma once

#include "base/process/shell_protocol.h"

#include <QHash>
#include <QProcess>
#include <QStringList>

#include <mutex>
#include <utility>

// A shell for tests that records every command line, from any thread. By default it runs nothing
// and answers empty output (or the answer given for that exact line); with `runsCommands` it runs
// each line with /bin/sh and answers what the command printed.
class RecordingShell : public ShellProtocol {
public:
  explicit RecordingShell(QString path = {}, bool runsCommands = false)
      : loginPath(std::move(path)), runs(runsCommands) {}

  QStringList commands() const {
    const std::lock_guard lock(mutex);
    return recorded;
  }

  // What a line that is not run answers; may be changed while commands run.
  void setAnswer(const QString& command, ShellOutput output) {
    const std::lock_guard lock(mutex);
    answers.insert(command, std::move(output));
  }

  QString PATH() const override { return loginPath; }

  ShellOutput capture(const QString& command) override {
    {
      const std::lock_guard lock(mutex);
      recorded.append(command);
      if (!runs) {
        return answers.value(command);
      }
    }
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    process.waitForFinished();
    return {QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  void runQuietly(const QString& command) override { capture(command); }

  AttachedOutput attach(const QString& command, const OutputHandler&, double) override {
    return {{}, capture(command)};
  }

private:
  QString loginPath;
  bool runs;
  mutable std::mutex mutex;
  QStringList recorded;
  QHash<QString, ShellOutput> answers;
};
