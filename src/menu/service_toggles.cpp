/*
 * Runs each service toggle as a job and lets one formula have only one toggle at a time. The
 * running set carries this rule: toggle adds the formula before the job starts, and the completion
 * removes it whether the work returned or threw. changed() follows both steps, so views can redraw
 * from the set.
 */
#include "menu/service_toggles.h"

#include "base/jobs/jobs.h"
#include "base/log.h"

#include <QPointer>

#include <exception>

ServiceToggles& ServiceToggles::shared() {
  // Allocated once and not deleted, so no destructor runs at exit.
  static ServiceToggles* const instance = new ServiceToggles;
  return *instance;
}

bool ServiceToggles::toggle(const HomebrewFormula& formula, Work work) {
  if (running.contains(formula)) {
    return false;
  }
  running.insert(formula);
  Q_EMIT changed();
  Jobs::run([work = std::move(work), formula] { work(formula); },
            [self = QPointer<ServiceToggles>(this), formula](std::future<void> done) {
              try {
                // get() rethrows what the work threw. Catching it here lets the removal below run;
                // without that the formula would be refused from then on.
                done.get();
              } catch (const std::exception& error) {
                Log::error(QStringLiteral("Toggling the service '") + formula.name() +
                           QStringLiteral("' failed: ") + QString::fromUtf8(error.what()));
              } catch (...) {
                Log::error(QStringLiteral("Toggling the service '") + formula.name() +
                           QStringLiteral("' failed."));
              }
              if (self) {
                self->running.remove(formula);
                Q_EMIT self->changed();
              }
            });
  return true;
}
