#pragma once

#include "homebrew/services_manager.h"

#include <QStringList>

#include <chrono>

// A services model with fixed data that never asks Homebrew, for previews and tests. Loads and
// toggles answer after `delay`; it never completes a first run, so its summaries stay "Loading...".
class FakeServicesManager final : public ServicesManager {
  Q_OBJECT

public:
  FakeServicesManager(QStringList fixedFormulae, Service::Status fixedStatus,
                      std::chrono::milliseconds delay = std::chrono::milliseconds(300));

  // One formula per fixed name, none elevated.
  QList<HomebrewFormula> formulae() const override;

  // Every formula gets the fixed status (missing comes out as inactive).
  void reloadServicesStatus() override;
  // The named service flips between active and inactive; every other one keeps active or becomes
  // inactive.
  void toggleService(const QString& name) override;

  QStringList fixedFormulae;
  Service::Status fixedStatus;

private:
  void publishLater(QList<Service> services);

  std::chrono::milliseconds delay;
};
