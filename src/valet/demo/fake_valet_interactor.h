#pragma once

#include "valet/valet_interactor.h"

// The demonstration interactor: after a short pause, as if Valet had run, it changes the
// demonstration scanner's lists (and the published ones) instead of running any command. It
// never throws and never restarts a service.
class FakeValetInteractor : public ValetInteractor {
public:
  explicit FakeValetInteractor(double delayTime) : delayTime(delayTime) {}

  // Seconds each operation waits before it makes its change.
  const double delayTime;

  void linkFolder(const QString& path, const QString& name) override;
  void unlinkSite(const Site& site) override;
  void createProxy(const QString& domain, const QString& target, bool secure) override;
  void removeProxy(const Proxy& proxy) override;
  Site toggleSecureSite(const Site& site) override;
  Proxy toggleSecureProxy(const Proxy& proxy) override;
  Site isolateSite(const Site& site, const QString& version) override;
  Site unisolateSite(const Site& site) override;

private:
  void pause() const;
  // Puts `updated` in place of `previous` in the demonstration lists and the published ones.
  static void replace(const Site& previous, const Site& updated);
  static void replace(const Proxy& previous, const Proxy& updated);
};
