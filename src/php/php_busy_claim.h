#pragma once

#include <atomic>

class PhpEnv;

// Holds the PHP environment's busy flag for as long as it lives. The flag is taken only when it
// was free (compare-and-set), so of two long operations that would unlink and link versions
// (the global switch, the start-up pool repair) only one runs; the other gets an empty claim and
// must leave the versions alone. The flag is released when the claim ends, also when the work
// throws; an empty claim releases nothing.
//
// Work spread over several jobs shares one claim (a std::shared_ptr): the flag goes back when
// the last job lets go of it.
class PhpBusyClaim {
public:
  // Tries to take `environment`'s flag.
  explicit PhpBusyClaim(PhpEnv& environment);
  // Tries to take the flag of the process's environment.
  PhpBusyClaim();
  // Tries to take `busyFlag` (an environment's isBusy, or a test's own).
  explicit PhpBusyClaim(std::atomic<bool>& busyFlag);
  PhpBusyClaim(PhpBusyClaim&& other) noexcept;
  PhpBusyClaim& operator=(PhpBusyClaim&&) = delete;
  PhpBusyClaim(const PhpBusyClaim&) = delete;
  PhpBusyClaim& operator=(const PhpBusyClaim&) = delete;
  ~PhpBusyClaim();

  // False when the flag was held already, or after release().
  explicit operator bool() const { return flag != nullptr; }

  // Lets the flag go now rather than when the claim ends; nothing for an empty claim.
  void release();

private:
  std::atomic<bool>* flag = nullptr;
};
