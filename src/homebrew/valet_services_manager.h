#pragma once

#include "homebrew/homebrew_service.h"
#include "homebrew/services_manager.h"

#include "base/jobs/shared_snapshot.h"

#include <QList>
#include <QString>

#include <atomic>
#include <future>
#include <memory>

class BetterAlertVC;

// The application's services model: asks Homebrew for the services information twice at once,
// with sudo for the elevated formulae and without for the user's own, and starts, stops or
// restarts a service when it is toggled.
//
// Each formula is matched against the answer of its own query only, so a user service that
// shares its name with an elevated formula never shows that one's state, nor the other way round.
class ValetServicesManager final : public ServicesManager {
  Q_OBJECT

public:
  // Every service reads missing until the first status load, started here in a background job,
  // has published.
  explicit ValetServicesManager(
      ServiceFormulaSources sources = ServiceFormulaSources::application());
  // Waits for the first status load's queries (a model made by a test goes away; the
  // application's never does).
  ~ValetServicesManager() override;

  void reloadServicesStatus() override;
  void toggleService(const QString& name) override;
  // The service of exactly this formula (name and sudo flag), for a row that knows its service.
  void toggleService(const HomebrewFormula& formula);

  // The tracked entries of the last finished status load: those of the query that finished first,
  // then those of the other.
  QList<HomebrewService> homebrewServices() const;

  // The status of `formula` over the last load's answer to its own query.
  Service::Status statusOf(const HomebrewFormula& formula) const;

  // Main thread only. When Homebrew now reports the status text "error" for `formula` (in its own
  // query), logs it and shows the alert that can open the service's error log.
  void checkForServiceError(const HomebrewFormula& formula);

  // The alert's show-log action: opens a ".log" file with its application, reveals anything else
  // in the file manager, then ends the alert with response 1.
  static void showErrorLog(const QString& path, BetterAlertVC& alert);

private:
  void toggle(const Service& service);
  struct QueryAnswer {
    bool elevated = false;
    QList<HomebrewService> entries;
  };
  // The answers of one load, in the order their queries finished.
  using Answers = QList<QueryAnswer>;

  QueryAnswer query(bool elevated) const;
  QList<HomebrewService> entriesOf(bool elevated) const;
  void publishServices();
  void startFirstLoad();

  SharedSnapshot<const Answers> answers;
  std::future<void> firstLoad;
};
