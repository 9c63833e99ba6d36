/*
 * Keeps service statuses in step with Homebrew by running its services query twice in parallel,
 * once under sudo and once without. A load stores both answers as one snapshot, then a main-thread
 * job matches the tracked formulae against it and publishes the resulting list. A toggle runs one
 * brew command chosen from the last published status, loads again, and has the main thread check
 * the stored answers for an error. Background jobs hold a plain pointer to the model, while
 * main-thread jobs are guarded by alive().
 */
#include "homebrew/valet_services_manager.h"

#include "base/alerts/better_alert.h"
#include "base/files/active_file_opener.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/process/active_shell.h"
#include "base/process/shell_quote.h"
#include "base/text/json_decoding.h"
#include "homebrew/run_brew.h"

#include <QSet>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

const QString servicesInfo = QStringLiteral("services info --all --json");

// Missing is started like inactive: it says only that no entry was found, which is also how a
// service reads before the first load or after an answer that could not be decoded.
QString actionFor(Service::Status status) {
  switch (status) {
    case Service::Status::active:
      return QStringLiteral("stop");
    case Service::Status::error:
      return QStringLiteral("restart");
    case Service::Status::inactive:
    case Service::Status::missing:
      break;
  }
  return QStringLiteral("start");
}

QString queryName(bool elevated) {
  return elevated ? QStringLiteral("with sudo") : QStringLiteral("without sudo");
}

}  // namespace

ValetServicesManager::ValetServicesManager(ServiceFormulaSources sources)
    : ServicesManager(std::move(sources)), answers(std::make_shared<const Answers>()) {
  // The placeholder list is set before the load starts, so it cannot replace loaded statuses.
  markAllMissing();
  startFirstLoad();
}

ValetServicesManager::~ValetServicesManager() {
  // The first load's job works on this object through its captured pointer, so the members must
  // outlive it. Calls it has left for the main thread are not covered by this wait; alive() guards
  // those.
  if (firstLoad.valid()) {
    firstLoad.wait();
  }
}

void ValetServicesManager::startFirstLoad() {
  firstLoad = Jobs::run([this] {
    reloadServicesStatus();
    // Posted after reloadServicesStatus has posted publishServices, because this flag is what lets
    // the summary move on from "Loading..." to judging the statuses.
    Jobs::onMainThread(alive(), [this] { markFirstRunComplete(); });
  });
}

ValetServicesManager::QueryAnswer ValetServicesManager::query(bool elevated) const {
  // The command asks for all services, so the answer is cut down to the tracked formulae with this
  // sudo flag. With nginx elevated and redis a user service, the sudo query keeps only nginx even
  // if its answer lists redis too.
  QSet<QString> kept;
  for (const HomebrewFormula& formula : formulae()) {
    if (formula.elevated() == elevated) {
      kept.insert(formula.name());
    }
  }
  const ShellOutput output =
      ActiveShell::shared()->capture(brewCommandLine(servicesInfo, elevated));
  QList<HomebrewService> decoded;
  try {
    decoded = HomebrewService::decodeList(output.out.toUtf8());
  } catch (const JsonDecodeError& error) {
    // The whole answer is refused, so its formulae read missing until a later load succeeds.
    Log::warning(QStringLiteral("Homebrew's services information (asked %1) could not be decoded, "
                                "so its services read as missing: %2")
                     .arg(queryName(elevated), QString::fromUtf8(error.what())));
    return {elevated, {}};
  }
  QueryAnswer answer{elevated, {}};
  std::copy_if(decoded.begin(), decoded.end(), std::back_inserter(answer.entries),
               [&kept](const HomebrewService& entry) { return kept.contains(entry.name); });
  return answer;
}

void ValetServicesManager::reloadServicesStatus() {
  struct Finished {
    std::mutex mutex;
    Answers answers;
  };
  // Shared by both jobs, so the mutex and the list last as long as either job still holds them.
  const auto finished = std::make_shared<Finished>();
  const auto ask = [this, finished](bool elevated) {
    QueryAnswer answer = query(elevated);
    // Taken only once the slow shell command is over, so the two queries overlap and just the
    // append is serialised.
    const std::lock_guard lock(finished->mutex);
    finished->answers.append(std::move(answer));
  };
  std::vector<std::future<void>> queries;
  queries.push_back(Jobs::run([ask] { ask(true); }));
  queries.push_back(Jobs::run([ask] { ask(false); }));
  // The move below takes the collected answers without the lock, which relies on both jobs having
  // ended here.
  Jobs::awaitAll(std::move(queries));

  answers.store(std::make_shared<const Answers>(std::move(finished->answers)));
  Jobs::onMainThread(alive(), [this] { publishServices(); });
}

void ValetServicesManager::publishServices() {
  QList<Service> published;
  // The formulae are read again here, not carried over from the queries. A service added to the
  // preferences in between was not kept by query() and so reads missing until the next load.
  for (const HomebrewFormula& formula : formulae()) {
    published.append(Service{formula, statusOf(formula)});
  }
  setServices(std::move(published));
  broadcastChange();
}

QList<HomebrewService> ValetServicesManager::homebrewServices() const {
  QList<HomebrewService> all;
  for (const QueryAnswer& answer : *answers.load()) {
    all.append(answer.entries);
  }
  return all;
}

QList<HomebrewService> ValetServicesManager::entriesOf(bool elevated) const {
  for (const QueryAnswer& answer : *answers.load()) {
    if (answer.elevated == elevated) {
      return answer.entries;
    }
  }
  return {};
}

Service::Status ValetServicesManager::statusOf(const HomebrewFormula& formula) const {
  return Service::statusFrom(formula.name(), entriesOf(formula.elevated()));
}

void ValetServicesManager::toggleService(const QString& name) {
  const QList<Service> current = services();
  // The first match wins when two services share a name. formulae() lists the elevated ones first,
  // so the name alone picks the elevated service; the overload taking a formula can reach the
  // other.
  const auto found = std::find_if(current.begin(), current.end(), [&name](const Service& service) {
    return service.formula.name() == name;
  });
  if (found == current.end()) {
    Log::error(QStringLiteral("The wrapper for '") + name + QStringLiteral("' is missing."));
    return;
  }
  toggle(*found);
}

void ValetServicesManager::toggleService(const HomebrewFormula& formula) {
  // A user's service may share its name with an elevated formula: the sudo flag tells them apart,
  // so each row toggles its own service with its own status.
  const QList<Service> current = services();
  const auto found =
      std::find_if(current.begin(), current.end(),
                   [&formula](const Service& service) { return service.formula == formula; });
  if (found == current.end()) {
    Log::error(QStringLiteral("The wrapper for '") + formula.name() +
               QStringLiteral("' is missing."));
    return;
  }
  toggle(*found);
}

void ValetServicesManager::toggle(const Service& service) {
  // A copy, because the queued check below may run after the caller's list, which the reference
  // points into, is gone.
  const HomebrewFormula formula = service.formula;
  runBrew(QStringLiteral("services ") + actionFor(service.status) + QLatin1Char(' ') +
              shellQuote(formula.name()),
          formula.elevated());
  reloadServicesStatus();
  Jobs::onMainThread(alive(), [this, formula] { checkForServiceError(formula); });
}

void ValetServicesManager::checkForServiceError(const HomebrewFormula& formula) {
  const QList<HomebrewService> entries = entriesOf(formula.elevated());
  const auto found = std::find_if(
      entries.begin(), entries.end(),
      [&formula](const HomebrewService& entry) { return entry.name == formula.name(); });
  // The end test must come first, as the second half dereferences the entry. An entry without a
  // status text differs from "error" and ends here as well.
  if (found == entries.end() || found->status != QStringLiteral("error")) {
    return;
  }
  const QString& name = formula.name();
  Log::error(QStringLiteral("The service '") + name +
             QStringLiteral("' is now reporting an error."));

  // Decides both the subtitle and whether the alert offers the show-log button; Homebrew may give
  // no path.
  const std::optional<QString> errorLog = found->error_log_path;
  BetterAlert alert;
  alert
      .withInformation(
          AlertText(QStringLiteral("alert.service_error.title"), {name}),
          AlertText(errorLog ? QStringLiteral("alert.service_error.subtitle.error_log")
                             : QStringLiteral("alert.service_error.subtitle.no_error_log"),
                    {name}),
          "alert.service_error.extra")
      .withPrimary("alert.service_error.button.close");
  if (errorLog) {
    // The handler owns a copy of the path, so it does not depend on this function's locals.
    alert.withTertiary("alert.service_error.button.show_log",
                       [path = *errorLog](BetterAlertVC& shown) { showErrorLog(path, shown); });
  }
  alert.show();
}

void ValetServicesManager::showErrorLog(const QString& path, BetterAlertVC& alert) {
  const auto opener = ActiveFileOpener::shared();
  // The test is case-sensitive and looks at the end only: "error.log" is opened, while
  // "error.log.1" and "error.LOG" are revealed in their folder.
  if (path.endsWith(QStringLiteral(".log"))) {
    opener->openWithDefaultApplication(path);
  } else {
    opener->revealInFileManager(path);
  }
  alert.closeWithResponse(1);
}
