#pragma once

#include "app/ui_interfaces/activation_policy.h"

#include <vector>

// Keeps every activation policy the application sets, in order (main thread).
class RecordingActivationPolicy : public ActivationPolicy {
public:
  void setRegular(bool regular) override { policies.push_back(regular); }

  const std::vector<bool>& calls() const { return policies; }
  // The policy last set; accessory (false) when none was.
  bool isRegular() const { return !policies.empty() && policies.back(); }

private:
  std::vector<bool> policies;
};
