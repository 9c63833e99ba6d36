/*
 * Runs the doctor's checks on the calling thread and publishes the problems found on the main
 * thread. checkForWarnings() takes a new generation number, evaluate() runs the checks in order
 * and gives up once a later call has raised the number, and publish() tests it again before it
 * replaces the list, signals the change and rebuilds the menu. The atomic counter is what lets
 * overlapping evaluations notice each other.
 */
#include "app/doctor/warning_manager.h"

#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/process/active_shell.h"
#include "php/ui_interfaces/main_menu_protocol.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace {

QString documentationPage(const char* path) {
  return QStringLiteral("https://corvane.example/docs/") + QString::fromLatin1(path);
}

bool runsTranslated() {
  const ShellOutput output =
      ActiveShell::shared()->capture(QStringLiteral("sysctl -n sysctl.proc_translated"));
  // The output ends in a newline, hence the trimming. A native process reads 0, and a system
  // without this key prints no 1, so both count as not translated.
  return output.out.trimmed() == QLatin1String("1");
}

// Both routes to the helpers must fail: their directory is not in PATH, and /usr/local/bin/ cannot
// be written to for links.
bool helpersAreUnreachable() {
  const QString helpers = Paths::homePath() + QStringLiteral("/.config/corvane/bin");
  if (ActiveShell::shared()->PATH().contains(helpers)) {
    return false;
  }
  return !ActiveFileSystem::shared()->isWritableFile(QStringLiteral("/usr/local/bin/"));
}

}  // namespace

WarningManager& WarningManager::shared() {
  static WarningManager* const instance = [] {
    auto* manager = new WarningManager(defaultEvaluations());  // lives until the process ends
    // moveToThread() must be called from the thread an object currently belongs to, which holds
    // here because the caller has just created it.
    if (QCoreApplication* application = QCoreApplication::instance()) {
      // Its signal belongs to the main thread, whichever thread asked first.
      manager->moveToThread(application->thread());
    }
    return manager;
  }();
  return *instance;
}

WarningManager::WarningManager(std::vector<Warning> evaluations)
    : possible(std::move(evaluations)) {
}

std::vector<Warning> WarningManager::defaultEvaluations() {
  return {
      Warning::make(&runsTranslated, QStringLiteral("Running Corvane with Rosetta on M1"),
                    QStringLiteral("warnings.arm_compatibility.title"),
                    {QStringLiteral("warnings.arm_compatibility.description")},
                    documentationPage("apple-silicon")),
      Warning::make(&helpersAreUnreachable,
                    QStringLiteral("Helpers cannot be symlinked and not in PATH"),
                    QStringLiteral("warnings.helper_permissions.title"),
                    {QStringLiteral("warnings.helper_permissions.description"),
                     QStringLiteral("warnings.helper_permissions.unavailable"),
                     QStringLiteral("warnings.helper_permissions.symlink")},
                    documentationPage("helpers")),
  };
}

void WarningManager::checkForWarnings() {
  // Raising the counter first outdates an evaluation still running: if that one holds 4, this call
  // gets 5 and isCurrent(4) turns false.
  const std::uint64_t generation = ++latest;
  if (qEnvironmentVariableIsSet("EXTREME_DOCTOR_MODE")) {
    publish(generation, possible);
    return;
  }
  if (std::optional<std::vector<Warning>> list = evaluate(generation)) {
    publish(generation, std::move(*list));
  }
}

std::optional<std::vector<Warning>> WarningManager::evaluate(std::uint64_t generation) const {
  std::vector<Warning> list;
  for (const Warning& warning : possible) {
    // Tested before each check, as a check may block for a while; one already running is not
    // interrupted. An evaluation overtaken during its last check still returns a list, which
    // publish() then drops.
    if (!isCurrent(generation)) {
      return std::nullopt;
    }
    if (warning.command()) {
      Log::info(QStringLiteral("[DOCTOR] ") + warning.name + QStringLiteral(" (!)"));
      list.push_back(warning);
    }
  }
  return list;
}

void WarningManager::publish(std::uint64_t generation, std::vector<Warning> list) {
  // The manager is destroyed on the main thread, if ever, so the guard is safe to test there.
  Jobs::onMainThread(this, [this, generation, list = std::move(list)]() mutable {
    // A newer evaluation may have begun while this job waited in the queue.
    if (!isCurrent(generation)) {
      return;
    }
    // Replaced before the signal, so a receiver that calls warnings() sees the new list.
    found = std::move(list);
    Q_EMIT warningsChanged();
    ActiveMainMenu::shared()->rebuildMenu();
  });
}
