#include "php/php_busy_claim.h"

#include "php/php_env.h"

PhpBusyClaim::PhpBusyClaim(PhpEnv& environment) {
  bool expected = false;
  if (environment.isBusy.compare_exchange_strong(expected, true)) {
    flag = &environment.isBusy;
  }
}

PhpBusyClaim::PhpBusyClaim() : PhpBusyClaim(PhpEnv::shared()) {
}

PhpBusyClaim::PhpBusyClaim(PhpBusyClaim&& other) noexcept : flag(other.flag) {
  other.flag = nullptr;
}

PhpBusyClaim::~PhpBusyClaim() {
  if (flag) {
    flag->store(false);
  }
}
