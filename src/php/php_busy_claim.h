#pragma once

class PhpEnv;

// Holds the PHP environment busy for as long as it lives; the environment is busy while any claim
// is held. Every job that makes the menu busy holds one, so the first of two overlapping jobs to
// end leaves the other's busy state alone.
//
// Operations that unlink and link versions (the global switch, a preset's switch, the Valet
// repair, the start-up pool repair) take a relinking claim, and only one of those is granted at a
// time: another one gets an empty claim and must leave the versions alone. Once the application
// quits, every relinking claim is refused, and the quit waits for the one held. A holding claim (a
// background menu job, the Composer update) is always granted. The claim is released when it
// ends, also when the work throws; an empty claim releases nothing.
//
// Work spread over several jobs shares one claim (a std::shared_ptr): it goes back when the last
// job lets go of it.
class PhpBusyClaim {
public:
  enum class Kind { relinksVersions, holdsBusy };

  // Tries to take a claim on `environment`.
  explicit PhpBusyClaim(PhpEnv& environment, Kind kind = Kind::relinksVersions);
  // Tries to take a claim on the process's environment.
  explicit PhpBusyClaim(Kind kind = Kind::relinksVersions);
  PhpBusyClaim(PhpBusyClaim&& other) noexcept;
  PhpBusyClaim& operator=(PhpBusyClaim&&) = delete;
  PhpBusyClaim(const PhpBusyClaim&) = delete;
  PhpBusyClaim& operator=(const PhpBusyClaim&) = delete;
  ~PhpBusyClaim();

  // False when a relinking claim was refused because another one is held.
  explicit operator bool() const { return environment != nullptr; }

  // Lets the claim go now rather than when it ends; nothing for an empty claim.
  void release();

private:
  PhpEnv* environment = nullptr;
  bool relinks = false;
};
