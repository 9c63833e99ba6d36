#pragma once

#include <QString>

#include <chrono>

#include <sys/types.h>

// The process groups of the children that run right now (each child leads one, see
// ChildProcess), so that an application which stops waiting for its jobs can end what they
// started instead of leaving it running on its own. Any thread.
namespace RunningChildren {

// Counts the group as running until the returned guard goes; `command` names it in the log.
class Entry {
public:
  Entry(pid_t group, QString command);
  ~Entry();
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

private:
  pid_t group;
};

// Sends SIGTERM to every group that runs, waits up to `grace` for them to go, then sends SIGKILL
// to those left; logs each one it ended. The number of groups it found running.
int endAll(std::chrono::milliseconds grace = std::chrono::seconds(2));

}  // namespace RunningChildren
