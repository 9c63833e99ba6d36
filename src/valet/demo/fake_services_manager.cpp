/*
 * Plays a services model from a list of names and one status. Reload and toggle both sleep on the
 * calling thread, build a complete new list of services and pass it to publishLater(), which sets
 * it on the main thread. The new list may therefore not be in place yet when they return, and
 * calling them from the main thread would hold it up for the whole delay.
 */
#include "valet/demo/fake_services_manager.h"

#include "base/jobs/jobs.h"

#include <thread>
#include <utility>

FakeServicesManager::FakeServicesManager(QStringList fixedFormulae, Service::Status fixedStatus,
                                         std::chrono::milliseconds delay)
    : ServicesManager({}),
      fixedFormulae(std::move(fixedFormulae)),
      fixedStatus(fixedStatus),
      delay(delay) {
  markAllMissing();
}

QList<HomebrewFormula> FakeServicesManager::formulae() const {
  QList<HomebrewFormula> list;
  for (const QString& name : fixedFormulae) {
    list.append(HomebrewFormula(name, false));
  }
  return list;
}

void FakeServicesManager::reloadServicesStatus() {
  std::this_thread::sleep_for(delay);
  // The status is taken apart into the two inputs of a Homebrew entry: active gives enabled
  // without a text, error gives the text "error" without enabled, and inactive and missing both
  // give neither.
  const bool enabled = fixedStatus == Service::Status::active;
  const std::optional<QString> statusText =
      fixedStatus == Service::Status::error ? std::optional(QStringLiteral("error")) : std::nullopt;
  QList<Service> loaded;
  for (const HomebrewFormula& formula : formulae()) {
    const HomebrewService entry = HomebrewService::makeFake(formula.name(), enabled, statusText);
    loaded.append(Service{formula, Service::statusFrom(formula.name(), {entry})});
  }
  publishLater(std::move(loaded));
}

void FakeServicesManager::toggleService(const QString& name) {
  std::this_thread::sleep_for(delay);
  QList<Service> toggled = services();
  for (Service& service : toggled) {
    const bool active = service.status == Service::Status::active;
    // A service in error counts as not active, so toggling it by name enables it. A name that
    // matches no service flips nothing, but the list is still published.
    const bool enabled = service.formula.name() == name ? !active : active;
    service.status = Service::statusFrom(
        service.formula.name(), {HomebrewService::makeFake(service.formula.name(), enabled)});
  }
  publishLater(std::move(toggled));
}

void FakeServicesManager::publishLater(QList<Service> services) {
  // The closure is mutable because the captured list is moved out of it; in a constant closure it
  // could not be.
  Jobs::onMainThread(alive(), [this, services = std::move(services)]() mutable {
    setServices(std::move(services));
  });
}
