#pragma once

#include "app/ui_interfaces/windows_protocol.h"

#include <QStringList>

// Records which windows the engine asked for, in order. Main thread, like the real windows.
class RecordingWindows : public WindowsProtocol {
public:
  void showDomainList() override { shown << QStringLiteral("domainList"); }
  void showPreferences() override { shown << QStringLiteral("preferences"); }
  void showOnboarding() override { shown << QStringLiteral("onboarding"); }
  void showWarnings() override { shown << QStringLiteral("warnings"); }

  const QStringList& calls() const { return shown; }

private:
  QStringList shown;
};
