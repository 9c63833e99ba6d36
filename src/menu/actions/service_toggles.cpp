/*
 * Keeps at most one background job per formula: the set of running formulae is filled before the
 * job starts and emptied when it ends, with a signal after each change.
 */
#include "menu/actions/service_toggles.h"

#include "base/jobs/jobs.h"
#include "base/jobs/thread_contract.h"

ServiceToggles& ServiceToggles::shared() {
  static ServiceToggles* const instance = new ServiceToggles;
  return *instance;
}

bool ServiceToggles::toggle(const HomebrewFormula& formula, Work work) {
  assertOnMainThread("ServiceToggles::toggle");
  if (running.contains(formula)) {
    return false;
  }
  // Inserted before the signal, so a listener that rebuilds its grid at once already sees it busy.
  running.insert(formula);
  Q_EMIT changed();
  Jobs::run([work = std::move(work), formula] { work(formula); }, this,
            [this, formula](JobOutcome<void>) {
              running.remove(formula);
              Q_EMIT changed();
            },
            JobFailure::logged(QStringLiteral("Toggling the service '") + formula.name() +
                               QStringLiteral("' failed: ")));
  return true;
}
