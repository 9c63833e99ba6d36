#pragma once

#include "valet/valet_proxy.h"

// A demonstration proxy: its HTTPS state is whatever it was given, never read from the disk.
class FakeValetProxy : public ValetProxy {
public:
  using ValetProxy::ValetProxy;

  void determineSecured() override {}
};
