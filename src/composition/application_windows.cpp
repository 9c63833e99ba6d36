/*
 * Connects the engine to the desktop's windows by forwarding its show requests to the window
 * controllers. install() sets the two sources of the warnings window before it registers the
 * windows themselves. One source answers at once with the doctor's current list, turned into plain
 * content; the other starts a new check and delivers the list later through a callback.
 */
#include "composition/application_windows.h"

#include "app/doctor/warning_manager.h"
#include "base/jobs/jobs.h"
#include "domain_list/domain_list_controller.h"
#include "windows/managed_windows.h"
#include "windows/warning_source.h"

namespace {

QList<WarningContent> doctorWarnings() {
  QList<WarningContent> list;
  for (const Warning& warning : WarningManager::shared().warnings()) {
    list.append({warning.title, warning.paragraphs, warning.url});
  }
  return list;
}

// Evaluates the checks in a background job; the window takes the list the doctor publishes next.
void evaluateWarnings(std::function<void(QList<WarningContent>)> done) {
  // The slot has to disconnect itself, but its handle exists only once connect returns, so both
  // share it through this pointer. Connecting before the job starts keeps a quick result from
  // being missed.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(&WarningManager::shared(), &WarningManager::warningsChanged,
                                 &WarningManager::shared(), [connection, done = std::move(done)] {
                                   QObject::disconnect(*connection);
                                   done(doctorWarnings());
                                 });
  Jobs::detach([] { WarningManager::shared().checkForWarnings(); });
}

}  // namespace

void ApplicationWindows::showDomainList() {
  DomainListController::show();
}

void ApplicationWindows::showPreferences() {
  PreferencesWindowController::show();
}

void ApplicationWindows::showOnboarding() {
  OnboardingWindowController::show();
}

void ApplicationWindows::showWarnings() {
  WarningsWindowController::show();
}

void ApplicationWindows::install() {
  WarningSource::currentSource() = doctorWarnings;
  WarningSource::refreshSource() = evaluateWarnings;
  ActiveWindows::install(std::make_shared<ApplicationWindows>());
}

void ApplicationWindows::releaseAll() {
  DomainListController::release();
  ManagedWindows::releaseAll();
}
