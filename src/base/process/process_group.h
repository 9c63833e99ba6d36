#pragma once

#include <sys/types.h>

// The process group that a child leads from its own session, with everything it started.
namespace ProcessGroup {

// Sends `signal` to every member of the group. False when no member is left to receive it.
bool sendSignal(pid_t group, int signalNumber);

// Whether any member of the group still runs. A member that has ended but waits to be reaped by
// someone else (a container's init often never reaps orphans) runs no more and does not count.
bool hasLiveMembers(pid_t group);

}  // namespace ProcessGroup
