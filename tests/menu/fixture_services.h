#pragma once

#include "homebrew/services_manager.h"
#include "support/recorded_events.h"

#include <QStringList>

// Doubles of the menu views' tests, kept apart from those of other menu tests.
namespace menu_views {

// A services model that shows the statuses a test gives and records the toggles asked of it by
// name. It tracks php@8.2, nginx and dnsmasq (elevated), then the user services given.
class FixtureServices : public ServicesManager {
public:
  explicit FixtureServices(const QStringList& userServices = {})
      : ServicesManager({[] { return HomebrewFormula(QStringLiteral("php@8.2"), true); },
                         [] { return false; }, [userServices] { return userServices; }}) {
    markAllMissing();
  }

  // One status per tracked formula, in their order; the first load finished when `loaded`.
  void show(const QList<Service::Status>& statuses, bool loaded = true) {
    QList<Service> services;
    const QList<HomebrewFormula> all = formulae();
    for (qsizetype index = 0; index < statuses.size() && index < all.size(); ++index) {
      services.append(Service{all[index], statuses[index]});
    }
    setServices(services);
    if (loaded) {
      markFirstRunComplete();
    }
  }

  void reloadServicesStatus() override {}
  void toggleService(const QString& name) override { toggled.add(name); }

  QStringList toggledNames() const { return toggled.all(); }

private:
  RecordedEvents toggled;
};

}  // namespace menu_views
