#include "php/php_busy_claim.h"

#include "base/jobs/orderly_quit.h"
#include "php/php_env.h"

PhpBusyClaim::PhpBusyClaim(PhpEnv& environment, Kind kind) {
  PhpEnv::Busy& busy = environment.isBusy;
  // Counted before the relinking slot is tried, so a reader never sees a granted relinking claim
  // that does not yet count as busy.
  ++busy.holders;
  if (kind == Kind::relinksVersions) {
    bool expected = false;
    if (!busy.relinking.compare_exchange_strong(expected, true)) {
      --busy.holders;
      return;
    }
    // Once the application quits no relink begins; one that began is waited for.
    if (!OrderlyQuit::shared().relinkMayBegin()) {
      busy.relinking.store(false);
      --busy.holders;
      return;
    }
    relinks = true;
  }
  this->environment = &environment;
}

PhpBusyClaim::PhpBusyClaim(Kind kind) : PhpBusyClaim(PhpEnv::shared(), kind) {
}

PhpBusyClaim::PhpBusyClaim(PhpBusyClaim&& other) noexcept
    : environment(other.environment), relinks(other.relinks) {
  other.environment = nullptr;
  other.relinks = false;
}

PhpBusyClaim::~PhpBusyClaim() {
  release();
}

void PhpBusyClaim::release() {
  if (!environment) {
    return;
  }
  PhpEnv::Busy& busy = environment->isBusy;
  const bool relinked = relinks;
  if (relinks) {
    busy.relinking.store(false);
    OrderlyQuit::shared().relinkEnded();
  }
  --busy.holders;
  environment = nullptr;
  relinks = false;
  if (relinked) {
    busy.relinkEnded();
  }
}
