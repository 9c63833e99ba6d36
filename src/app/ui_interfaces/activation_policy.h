#pragma once

#include "base/jobs/active_instance.h"

// Whether the application shows as a regular one (Dock icon and main menu, on macOS) or lives in
// the menu bar alone. Linux has no such distinction, so there the default does nothing.
class ActivationPolicy {
public:
  virtual ~ActivationPolicy() = default;
  virtual void setRegular(bool regular) = 0;
};

class IgnoredActivationPolicy : public ActivationPolicy {
public:
  void setRegular(bool) override {}
};

class ActiveActivationPolicy : public ActiveInstance<ActivationPolicy, ActiveActivationPolicy> {
public:
  static std::shared_ptr<ActivationPolicy> makeDefault() {
    return std::make_shared<IgnoredActivationPolicy>();
  }
};
