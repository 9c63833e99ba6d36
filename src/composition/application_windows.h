#pragma once

#include "app/ui_interfaces/windows_protocol.h"

// The application's windows behind the engine's interface: the domain list, the preferences, the
// onboarding and the warnings, each made on its first show and kept.
class ApplicationWindows : public WindowsProtocol {
public:
  void showDomainList() override;
  void showPreferences() override;
  void showOnboarding() override;
  void showWarnings() override;

  // Puts the windows in place for the engine, and gives the warnings window its source: the
  // doctor's current list and a new evaluation.
  static void install();
  // Destroys every window made so far, before the application object goes.
  static void releaseAll();
};
