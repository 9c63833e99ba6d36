#pragma once

#include <sys/types.h>

// What the process tests look at from outside: whether a process still runs, and how many
// descriptors this process holds open.
namespace ProcessWatch {

// False once the process has ended, also while it waits as a zombie for a reaper that may never
// come (a container's init).
bool runs(pid_t pid);

int openDescriptorCount();

// True when this process has no child left to reap.
bool hasNoChildren();

}  // namespace ProcessWatch
