#pragma once

#include "base/jobs/shared_snapshot.h"

#include <memory>
#include <mutex>
#include <utility>

// A process-wide value behind a protocol, made on first use and swappable by tests.
// `Holder` names the holder type and supplies `static std::shared_ptr<Protocol> makeDefault()`.
//
// Readers get a shared_ptr copy, so a value replaced while a background job still uses it stays
// alive until that job lets go.
template <class Protocol, class Holder>
class ActiveInstance {
public:
  static std::shared_ptr<Protocol> shared() {
    if (auto value = slot().load()) {
      return value;
    }
    // The default is made exactly once even when several threads ask at the same time.
    static std::mutex creation;
    const std::lock_guard lock(creation);
    auto value = slot().load();
    if (!value) {
      value = Holder::makeDefault();
      slot().store(value);
    }
    return value;
  }

  // Puts `replacement` in place for the guard's lifetime, then restores what was there before.
  class Override {
  public:
    explicit Override(std::shared_ptr<Protocol> replacement)
        : previous(slot().exchange(std::move(replacement))) {}
    ~Override() { slot().store(std::move(previous)); }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

  private:
    std::shared_ptr<Protocol> previous;
  };

  // Installs a value for the rest of the process (the test configuration does this at start).
  static void install(std::shared_ptr<Protocol> value) { slot().store(std::move(value)); }

private:
  static SharedSnapshot<Protocol>& slot() {
    static SharedSnapshot<Protocol> value;
    return value;
  }
};
