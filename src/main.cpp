#include "app/active_notification_poster.h"
#include "app/app.h"
#include "app/startup/startup_sequence.h"
#include "base/alerts/active_alert_presenter.h"
#include "base/doubles/testable_configuration.h"
#include "base/files/active_file_opener.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "platform/desktop_file_opener.h"
#include "platform/desktop_notification_poster.h"
#include "platform/qt_alert_presenter.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <memory>

namespace {

// The desktop's side of the engine's interfaces.
void installPlatformServices() {
  ActiveAlertPresenter::install(std::make_shared<QtAlertPresenter>());
  ActiveNotificationPoster::install(std::make_shared<DesktopNotificationPoster>());
  ActiveFileOpener::install(std::make_shared<DesktopFileOpener>());
}

void setUpLogging(const QStringList& arguments) {
  Log::shared().setVerbosity(Log::Verbosity::info);
  if (arguments.contains(QStringLiteral("--v"))) {
    Log::shared().setVerbosity(Log::Verbosity::performance);
    Log::info(QStringLiteral("Extra verbose mode has been activated."));
  }
  const QString separator(34, QLatin1Char('='));
  Log::info(separator);
  Log::info(QStringLiteral("CORVANE: PHP AND VALET IN YOUR TRAY"));
  Log::info(QStringLiteral("Version ") + App::version());
  Log::info(separator);
}

void reportMissingTray() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    Log::warning(
        QStringLiteral("No system tray is available yet: Corvane keeps running and its "
                       "status item appears once a tray does."));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The in-memory doubles, when asked for, must be in place before anything reads a path.
  TestableConfiguration::installFromEnvironment();

  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  installPlatformServices();

  // The delegate's part, until the application delegate takes it over: logging and the banner,
  // then the login name, then the start-up sequence. The steps that belong to the application's
  // shared state, the menu and the windows are wired through StartupServices here.
  setUpLogging(QApplication::arguments());
  reportMissingTray();
  // Its jobs may still run when the event loop ends, so it lives until the process ends.
  static StartupSequence* const startup = new StartupSequence(StartupServices::standard());
  Jobs::run([] { Paths::shared().detectUser(); },
            [](std::future<void> detected) {
              detected.get();
              startup->startup();
            });

  return QApplication::exec();
}
