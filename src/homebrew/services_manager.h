#pragma once

#include "homebrew/service.h"
#include "homebrew/service_formula_sources.h"

#include "base/jobs/shared_snapshot.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

// What the services view writes under the list: computed from the first three services (PHP,
// nginx, dnsmasq) and whether the first status load has finished.
struct ServicesSummary {
  bool hasError = false;
  QString statusText;
  // The name of a colour of the application's palette.
  QString statusColor;

  static ServicesSummary of(const QList<Service>& services, bool firstRunComplete);
};

// The observable list of the Homebrew services a Valet set-up depends on. Its two published
// values are assigned on the main thread only, and each assignment is announced there through its
// signal; both may be read from any thread.
//
// The status load and the toggle block on shell commands: call them from background jobs.
class ServicesManager : public QObject {
  Q_OBJECT

public:
  // The application's model, a ValetServicesManager made on first use (on the main thread).
  static ServicesManager& shared();

  QList<Service> services() const;
  // Main thread only.
  void setServices(QList<Service> services);

  bool firstRunComplete() const { return firstRun.load(); }
  // Main thread only. Once complete, the model stays so.
  void markFirstRunComplete();

  bool hasError() const { return summary().hasError; }
  QString statusText() const { return summary().statusText; }
  QString statusColor() const { return summary().statusColor; }

  // Asks Homebrew for the status of every tracked formula and publishes it. Blocks.
  virtual void reloadServicesStatus() = 0;
  // Starts, stops or restarts the service of the formula named `name` by its status. Blocks.
  virtual void toggleService(const QString& name) = 0;

  // Announces a change on the main thread (changed()); returns at once, from any thread.
  void broadcastChange();

  // The tracked formulae, computed afresh at every read: the linked PHP's, nginx (or
  // nginx-full) and dnsmasq, all elevated, then the user's services, not elevated.
  virtual QList<HomebrewFormula> formulae() const;

Q_SIGNALS:
  void servicesChanged();
  void firstRunCompleteChanged();
  void changed();

protected:
  explicit ServicesManager(ServiceFormulaSources sources);

  // Sets every tracked service to missing. The most derived class calls it at the end of its
  // construction, where formulae() already reaches its own list.
  void markAllMissing();

  // Null once the model is gone; main-thread jobs check it before they touch the model.
  QPointer<ServicesManager> alive() const { return self; }

private:
  ServicesSummary summary() const { return ServicesSummary::of(services(), firstRunComplete()); }

  const ServiceFormulaSources sources;
  const QPointer<ServicesManager> self{this};
  SharedSnapshot<const QList<Service>> current;
  std::atomic<bool> firstRun{false};
};
