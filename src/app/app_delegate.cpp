/*
 * Prepares the shared log before taking the other shared objects, then runs the launch as a chain:
 * a job looks up the login name, and its completion callback starts the start-up sequence. URLs
 * take no part in that chain and go straight to the shared InterApp, whatever stage the launch has
 * reached.
 */
#include "app/app_delegate.h"

#include "app/app.h"
#include "app/instance/inter_app.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/notifications/notification_permission.h"
#include "base/paths.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "valet/valet.h"

#include <exception>
#include <utility>

namespace {

// Called in the initialiser of `state`, the first member declared, through a comma expression. The
// level is therefore set and the banner printed before this constructor asks for any other shared
// object, which might log while being made.
Log& preparedLog(const QStringList& arguments) {
  AppDelegate::prepareLog(arguments);
  return Log::shared();
}

// A refusal and an error are reported independently, so one answer can log both.
void reportPermission(bool granted, const std::optional<QString>& error) {
  if (!granted) {
    Log::warning(QStringLiteral("Corvane does not have permission to show notifications."));
  }
  if (error) {
    Log::error(QStringLiteral("Corvane encounted an error determining notification permissions:"));
    Log::error(*error);
  }
}

}  // namespace

AppDelegate::AppDelegate(const QStringList& arguments, StartupSequence startup)
    : state((preparedLog(arguments), App::shared())),
      menu(ActiveMainMenu::shared()),
      paths(Paths::shared()),
      valet(Valet::shared()),
      logger(Log::shared()),
      startup(std::move(startup)) {
}

AppDelegate::AppDelegate(StartupSequence startup)
    : state(App::shared()),
      menu(ActiveMainMenu::shared()),
      paths(Paths::shared()),
      valet(Valet::shared()),
      logger(Log::shared()),
      startup(std::move(startup)) {
}

void AppDelegate::prepareLog(const QStringList& arguments) {
  Log& log = Log::shared();
  log.setVerbosity(Log::Verbosity::info);
  if (asksForExtraVerbosity(arguments)) {
    log.setVerbosity(Log::Verbosity::performance);
    Log::info(QStringLiteral("Extra verbose mode has been activated."));
  }
  for (const QString& line : banner()) {
    Log::info(line);
  }
}

bool AppDelegate::asksForExtraVerbosity(const QStringList& arguments) {
  return arguments.contains(QStringLiteral("--v"));
}

QStringList AppDelegate::banner() {
  const QString separator(34, QLatin1Char('='));
  return {separator, QStringLiteral("CORVANE"), QStringLiteral("Version ") + App::version(),
          separator};
}

void AppDelegate::applicationDidFinishLaunching() {
  ActiveNotificationPermission::shared()->requestAlertPermission(&reportPermission);
  // The callback holds its own copy of the sequence, so it does not depend on this object still
  // existing. An empty sequence is skipped.
  Jobs::run([] { Paths::shared().detectUser(); }, Jobs::noReceiver,
            [startup = startup](JobOutcome<void>) {
              if (startup) {
                startup();
              }
            },
            JobFailure::logged(QStringLiteral("The login name could not be determined: ")));
}

void AppDelegate::openUrls(const QStringList& urls) {
  InterApp::shared().handle(urls);
}

void AppDelegate::openUrls(const QList<QUrl>& urls) {
  InterApp::shared().handle(urls);
}
