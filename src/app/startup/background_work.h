#pragma once

#include "app/startup/process_exit.h"

class JobPool;

// The workers' end, once the event loop has ended (or can run no more): they are joined before
// anything they use goes, and the calls they left for the main thread are dropped. A job that
// outran the quit's wait still uses the shared services, so the process then ends through `exit`
// with `status`, nothing destroyed under the job, after the child processes the jobs left running
// have been ended and the settings written out. Main thread.
class BackgroundWork {
public:
  static void end(JobPool& pool, int status, const ProcessExit& exit = exitProcessNow);
};
