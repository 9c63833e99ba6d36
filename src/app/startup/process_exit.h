#pragma once

#include <functional>

// Ends the process with a status. The program's one ends it at once: what was logged is flushed
// and nothing else of the program runs, no destructor and no handler. Tests record the call.
using ProcessExit = std::function<void(int status)>;

[[noreturn]] void exitProcessNow(int status);
