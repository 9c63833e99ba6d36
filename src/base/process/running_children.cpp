/*
 * Keeps one process-wide map from process group to command line, guarded by a mutex, and ends the
 * groups in it on request. An Entry adds its group when built and removes it when destroyed.
 * endAll works on a copy of the map, so entries can come and go while it signals and waits; a
 * group registered after the copy is not touched.
 */
#include "base/process/running_children.h"

#include "base/log.h"
#include "base/process/process_group.h"

#include <csignal>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Kept for the whole process: a job may still end its child while statics are destroyed.
std::mutex& registryMutex() {
  static auto* const mutex = new std::mutex;
  return *mutex;
}

std::map<pid_t, QString>& registry() {
  static auto* const groups = new std::map<pid_t, QString>;
  return *groups;
}

std::map<pid_t, QString> runningNow() {
  const std::lock_guard lock(registryMutex());
  return registry();
}

bool anyAlive(const std::map<pid_t, QString>& groups) {
  for (const auto& [group, command] : groups) {
    if (ProcessGroup::hasLiveMembers(group)) {
      return true;
    }
  }
  return false;
}

}  // namespace

RunningChildren::Entry::Entry(pid_t group, QString command) : group(group) {
  const std::lock_guard lock(registryMutex());
  registry()[group] = std::move(command);
}

RunningChildren::Entry::~Entry() {
  const std::lock_guard lock(registryMutex());
  registry().erase(group);
}

int RunningChildren::endAll(std::chrono::milliseconds grace) {
  const std::map<pid_t, QString> groups = runningNow();
  for (const auto& [group, command] : groups) {
    Log::warning(QStringLiteral("Ending %1 (process %2), which a job left running.")
                     .arg(command)
                     .arg(group));
    ProcessGroup::sendSignal(group, SIGTERM);
  }
  const auto deadline = std::chrono::steady_clock::now() + grace;
  // Polls every 20 ms and stops early once all groups are gone; a grace of zero goes straight on
  // to SIGKILL.
  while (anyAlive(groups) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const auto& [group, command] : groups) {
    if (ProcessGroup::hasLiveMembers(group)) {
      ProcessGroup::sendSignal(group, SIGKILL);
    }
  }
  // Counts the whole copy, including groups that SIGTERM alone was enough to end.
  return static_cast<int>(groups.size());
}
