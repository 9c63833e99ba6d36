#pragma once

#include "base/jobs/active_instance.h"

// The application's windows as the engine asks for them. The user interface implements it; each
// operation is called on the main thread, makes its window on first use, shows it, brings the
// application to the front and returns at once.
class WindowsProtocol {
public:
  virtual ~WindowsProtocol() = default;

  virtual void showDomainList() = 0;
  virtual void showPreferences() = 0;
  virtual void showOnboarding() = 0;
  virtual void showWarnings() = 0;
};

// The engine without windows: nothing to show.
class DetachedWindows : public WindowsProtocol {
public:
  void showDomainList() override {}
  void showPreferences() override {}
  void showOnboarding() override {}
  void showWarnings() override {}
};

class ActiveWindows : public ActiveInstance<WindowsProtocol, ActiveWindows> {
public:
  static std::shared_ptr<WindowsProtocol> makeDefault() {
    return std::make_shared<DetachedWindows>();
  }
};
