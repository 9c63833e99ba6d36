#include "app/startup/background_work.h"

#include "base/jobs/job_pool.h"
#include "base/jobs/main_thread_queue.h"
#include "base/log.h"
#include "base/process/running_children.h"
#include "base/settings/active_user_defaults.h"

void BackgroundWork::end(JobPool& pool, int status, const ProcessExit& exit) {
  pool.refuseOutsideWork();
  if (const int unfinished = pool.unfinishedJobs(); unfinished > 0) {
    Log::warning(QStringLiteral("Corvane ends with %1 job(s) still running.").arg(unfinished));
    RunningChildren::endAll();
    // No static is destroyed on this way out, so the settings are written out here.
    ActiveUserDefaults::shared()->synchronize();
    exit(status);
    return;
  }
  pool.shutDown();
  MainThreadQueue::dropPending();
}
