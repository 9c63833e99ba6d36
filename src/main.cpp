#include "app/app_delegate.h"
#include "app/single_instance.h"
#include "app/startup/startup_sequence.h"
#include "base/doubles/testable_configuration.h"
#include "base/files/home_folder.h"
#include "base/jobs/jobs.h"
#include "base/process/active_shell.h"
#include "menu/main_menu.h"
#include "php/php_env.h"
#include "platform/application_setup.h"
#include "platform/display_check.h"
#include "platform/png_images.h"
#include "platform/termination_signals.h"

#include <QApplication>
#include <QTimer>

#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The worker pools run many short jobs on a handful of threads. glibc gives each thread that
// allocates an arena of its own, and an idle arena keeps its pages; two serve these jobs as well.
void shareMallocArenas() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 2);
#endif
}

QStringList argumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int index = 0; index < argc; ++index) {
    arguments << QString::fromLocal8Bit(argv[index]);
  }
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  shareMallocArenas();
  if (!HomeFolder::establish()) {
    return 1;
  }
  // The in-memory doubles, when asked for, must be in place before anything reads a path.
  TestableConfiguration::installFromEnvironment();

  // A second start hands its corvane: addresses to the running instance and ends.
  const QStringList urls = SingleInstance::urlsIn(argumentsOf(argc, argv));
  SingleInstance instance;
  const SingleInstance::Role role = instance.claim(urls);
  switch (role) {
    case SingleInstance::Role::delivered:
      return 0;
    case SingleInstance::Role::notDelivered:
    case SingleInstance::Role::unavailable:
      return 1;
    case SingleInstance::Role::primary:
      break;
  }
  if (!DisplayCheck::passes(argc, argv)) {
    return 1;
  }

  // The linked PHP is read, and the login shell asked for its PATH, on workers while the
  // application starts; nothing waits for the one before the start-up's checks have passed, or
  // for the other before the first shell command.
  PhpEnv::readInBackground();
  Jobs::run([] { ActiveShell::shared(); });

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(PngImages::applicationIcon());
  const TerminationSignals signals;
  ApplicationSetup::installPlatformServices();

  const std::shared_ptr<MainMenu> menu = MainMenu::start(ApplicationSetup::menuSeams());
  // Its jobs may still run when the event loop ends, so it lives until the process ends.
  static StartupSequence* const startup = new StartupSequence(ApplicationSetup::startupServices());
  AppDelegate delegate(QApplication::arguments(), [] { startup->startup(); });
  ApplicationSetup::reportMissingTray();

  if (role == SingleInstance::Role::primary) {
    instance.listen([&delegate](const QStringList& batch) { delegate.openUrls(batch); });
  }
  if (!urls.isEmpty()) {
    delegate.openUrls(urls);  // held until the start-up is ready
  }
  QTimer::singleShot(0, &application, [&delegate] { delegate.applicationDidFinishLaunching(); });
  return QApplication::exec();
}
