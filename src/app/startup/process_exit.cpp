/*
 * Flushes all output streams first, because _Exit need not do so.
 */
#include "app/startup/process_exit.h"

#include <cstdio>
#include <cstdlib>

void exitProcessNow(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}
