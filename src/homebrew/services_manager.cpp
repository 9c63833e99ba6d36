/*
 * Holds the published service list and the first-run flag, and reduces the two to the text and
 * colour the view shows. The list is replaced as a whole snapshot and then announced, so a reader
 * gets one complete list, old or new. formulae() builds the tracked set from the injected sources,
 * and its order matters: the summary judges services by their place in the list.
 */
#include "homebrew/services_manager.h"

#include "base/jobs/jobs.h"
#include "base/log.h"
#include "homebrew/valet_services_manager.h"

#include <algorithm>
#include <utility>

namespace {

bool anyIs(const QList<Service>& services, Service::Status status) {
  return std::any_of(services.begin(), services.end(),
                     [status](const Service& service) { return service.status == status; });
}

}  // namespace

ServicesSummary ServicesSummary::of(const QList<Service>& services, bool firstRunComplete) {
  const QString red = QStringLiteral("StatusColorRed");
  if (services.isEmpty() || !firstRunComplete) {
    return {false, QStringLiteral("Loading..."), QStringLiteral("StatusColorYellow")};
  }
  // The minimum keeps first() within a list shorter than three. Services from the fourth place on,
  // the user's own, do not affect the summary.
  const QList<Service> key = services.first(std::min<qsizetype>(3, services.size()));
  const bool error = anyIs(key, Service::Status::error);
  // Missing outranks error in the text, but the error flag is kept: for missing, error, active the
  // text speaks of a service that is not installed while hasError is true.
  if (anyIs(key, Service::Status::missing)) {
    return {error, QStringLiteral("A key service is not installed."), red};
  }
  if (error) {
    return {true, QStringLiteral("A key service is reporting an error state."), red};
  }
  if (anyIs(key, Service::Status::inactive)) {
    return {false, QStringLiteral("A key service is not running."), red};
  }
  return {false, QStringLiteral("All Valet services are OK."), QStringLiteral("StatusColorGreen")};
}

ServicesManager& ServicesManager::shared() {
  // Lives as long as the process: views and jobs hold on to it without owning it.
  static ServicesManager* const instance =
      new ValetServicesManager(ServiceFormulaSources::application());
  return *instance;
}

// The snapshot starts as an empty list, not a null pointer, because services() dereferences it
// unchecked.
ServicesManager::ServicesManager(ServiceFormulaSources sources)
    : sources(std::move(sources)), current(std::make_shared<const QList<Service>>()) {
  Log::info(QStringLiteral(
      "The services manager will determine which Valet services exist on this system."));
}

QList<Service> ServicesManager::services() const {
  return *current.load();
}

void ServicesManager::setServices(QList<Service> services) {
  // Stored before the signal, so that a slot calling services() already reads the new list.
  current.store(std::make_shared<const QList<Service>>(std::move(services)));
  Q_EMIT servicesChanged();
}

void ServicesManager::markFirstRunComplete() {
  // exchange returns the previous value, so only the call that turns false into true emits the
  // signal.
  if (!firstRun.exchange(true)) {
    Q_EMIT firstRunCompleteChanged();
  }
}

void ServicesManager::markAllMissing() {
  QList<Service> missing;
  for (const HomebrewFormula& formula : formulae()) {
    missing.append(Service{formula, Service::Status::missing});
  }
  setServices(std::move(missing));
}

void ServicesManager::broadcastChange() {
  Jobs::onMainThread(alive(), [this] { Q_EMIT changed(); });
}

QList<HomebrewFormula> ServicesManager::formulae() const {
  QList<HomebrewFormula> list{
      sources.phpFormula(),
      HomebrewFormula(
          sources.usesNginxFullFormula() ? QStringLiteral("nginx-full") : QStringLiteral("nginx"),
          true),
      HomebrewFormula(QStringLiteral("dnsmasq"), true),
  };
  for (const QString& name : sources.customServices()) {
    list.append(HomebrewFormula(name, false));
  }
  return list;
}
