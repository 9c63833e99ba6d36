#pragma once

#include "base/process/shell_protocol.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct ChildProcessResult {
  FinishedProcess process;
  QString out;
  QString err;  // stays empty when standard error is inherited
  // The time-out ended the child; its whole process group has been stopped.
  bool timedOut = false;
};

// Runs one executable to its end and collects its output. The child starts in a session of its
// own (so it leads a process group that a time-out can end as a whole), reads standard input from
// /dev/null (so nothing, sudo included, can wait on a prompt), and inherits no descriptor of ours.
// Both output pipes are read at once, so a child that fills one of them never stalls. A command
// whose text would change on its way to UTF-8 is not started at all (logged as an error).
class ChildProcess {
public:
  // Called on the thread that runs the child, chunks in the order each stream delivered them.
  using ChunkHandler = std::function<void(const QString& chunk, ShellStream stream)>;
  enum class ErrorOutput { piped, inherited };

  ChildProcess(QString executable, QStringList arguments);

  const QString& executable() const { return program; }
  const QStringList& arguments() const { return argumentList; }
  const std::vector<std::pair<QString, QString>>& extraEnvironment() const { return environment; }

  // Adds to (or replaces in) the environment the child inherits from this process.
  void setEnvironmentVariable(const QString& name, const QString& value);
  void setChunkHandler(ChunkHandler handler) { onChunk = std::move(handler); }
  void setErrorOutput(ErrorOutput mode) { errorOutput = mode; }

  // When the child has not finished in time, its group gets SIGTERM and, after the grace
  // period, SIGKILL.
  void setTimeout(std::chrono::milliseconds limit) { timeout = limit; }
  void setKillGracePeriod(std::chrono::milliseconds grace) { killGrace = grace; }

  // Blocks until the child has ended and is reaped (and, after a time-out, its group is gone).
  // Output that processes the child left behind still write is read for a short while after the
  // child's end; then the result is the child's, and the time-out no longer applies.
  ChildProcessResult run() const;

private:
  QString program;
  QStringList argumentList;
  std::vector<std::pair<QString, QString>> environment;
  ChunkHandler onChunk;
  ErrorOutput errorOutput = ErrorOutput::piped;
  std::optional<std::chrono::milliseconds> timeout;
  std::chrono::milliseconds killGrace{2000};
};
