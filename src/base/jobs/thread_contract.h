#pragma once

// Checks, in debug builds, the thread a function's contract names ("main thread only"): a call
// from elsewhere ends the process with `where` in the message. Before there is an application
// object there is no main thread to be on, and nothing is checked.
#ifdef NDEBUG
inline void assertOnMainThread(const char* /*where*/) {
}
#else
void assertOnMainThread(const char* where);
#endif
