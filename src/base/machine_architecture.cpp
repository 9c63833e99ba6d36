/*
 * Answers with the override if one is set, otherwise with what uname() reports; a mutex lets both
 * functions be called from different threads.
 */
#include "base/machine_architecture.h"

#include <sys/utsname.h>

#include <mutex>
#include <optional>

namespace {

std::mutex overrideMutex;
std::optional<QString> architectureOverride;

}  // namespace

QString machineArchitecture() {
  {
    const std::lock_guard lock(overrideMutex);
    if (architectureOverride) {
      return *architectureOverride;
    }
  }
  utsname names{};
  if (uname(&names) != 0) {
    // A failed uname() gives a null string.
    return {};
  }
  return QString::fromLatin1(names.machine);
}

void overrideMachineArchitecture(const QString& architecture) {
  const std::lock_guard lock(overrideMutex);
  architectureOverride = architecture;
}
