#pragma once

#include "valet/valet_proxy.h"

// A demonstration proxy: its HTTPS state is whatever it was given, never read from the disk.
class FakeValetProxy : public ValetProxy {
public:
  using ValetProxy::ValetProxy;

  std::shared_ptr<ValetProxy> clone() const override {
    return std::make_shared<FakeValetProxy>(*this);
  }

  void determineSecured() override {}
};
