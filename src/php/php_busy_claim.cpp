#include "php/php_busy_claim.h"

#include "php/php_env.h"

PhpBusyClaim::PhpBusyClaim(PhpEnv& environment) : PhpBusyClaim(environment.isBusy) {
}

PhpBusyClaim::PhpBusyClaim(std::atomic<bool>& busyFlag) {
  bool expected = false;
  if (busyFlag.compare_exchange_strong(expected, true)) {
    flag = &busyFlag;
  }
}

PhpBusyClaim::PhpBusyClaim() : PhpBusyClaim(PhpEnv::shared()) {
}

PhpBusyClaim::PhpBusyClaim(PhpBusyClaim&& other) noexcept : flag(other.flag) {
  other.flag = nullptr;
}

PhpBusyClaim::~PhpBusyClaim() {
  release();
}

void PhpBusyClaim::release() {
  if (flag) {
    flag->store(false);
    flag = nullptr;
  }
}
