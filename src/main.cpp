#include "app/app_delegate.h"
#include "app/instance/single_instance.h"
#include "app/startup/background_work.h"
#include "app/startup/process_exit.h"
#include "app/startup/startup_sequence.h"
#include "base/doubles/testable_configuration.h"
#include "base/files/home_folder.h"
#include "base/jobs/jobs.h"
#include "base/jobs/main_thread_queue.h"
#include "base/jobs/orderly_quit.h"
#include "base/log.h"
#include "base/process/active_shell.h"
#include "base/settings/active_user_defaults.h"
#include "composition/application_setup.h"
#include "composition/application_windows.h"
#include "menu/main_menu.h"
#include "php/php_env.h"
#include "platform/display_check.h"
#include "platform/lost_display_watch.h"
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

// The engine's expressions run over short texts: compiled to machine code they cost about 0.3 MB
// at rest for no time anyone would notice. Qt reads this once, at the first expression, which a
// worker may compile as soon as main starts one.
void interpretRegularExpressions() {
  if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT")) {
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
  }
}

QStringList argumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int index = 0; index < argc; ++index) {
    arguments << QString::fromLocal8Bit(argv[index]);
  }
  return arguments;
}

// Qt's X11 platform gives a broken connection this status; the end is not one anybody asked for,
// so whoever started Corvane (a session, a service manager) is told it failed.
constexpr int lostDisplayStatus = 1;

// The display went away under the event loop, which can never run again: the quit's waits hold
// the main thread here instead, with no call for it run any more (a job waiting for one lets go),
// and the process ends without a window or a static destroyed under a job.
void endAfterLostDisplay() {
  Log::warning(QStringLiteral("The connection to the display was lost."));
  MainThreadQueue::closeForGood();
  OrderlyQuit::shared().waitWithoutEventLoop(QStringLiteral("the display was lost"));
  BackgroundWork::end(JobPool::shared(), lostDisplayStatus);
  ActiveUserDefaults::shared()->synchronize();
  exitProcessNow(lostDisplayStatus);
}

int runApplication(DisplayCheck& display, SingleInstance& instance, SingleInstance::Role role,
                   const QStringList& urls) {
  QApplication application(display.argc(), display.argv());
  display.releaseConnection();
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(PngImages::applicationIcon());
  const TerminationSignals signals;
  ApplicationSetup::installPlatformServices();

  const std::shared_ptr<MainMenu> menu = MainMenu::start(ApplicationSetup::menuSeams());
  const auto startup = std::make_unique<StartupSequence>(ApplicationSetup::startupServices());
  AppDelegate delegate([sequence = startup.get()] { sequence->startup(); });
  ApplicationSetup::reportMissingTray();

  if (role == SingleInstance::Role::primary) {
    instance.listen([&delegate](const QStringList& batch) { delegate.openUrls(batch); });
    QObject::connect(&OrderlyQuit::shared(), &OrderlyQuit::quitRequested, &application,
                     [&instance] { instance.stopListening(); });
  }
  if (!urls.isEmpty()) {
    delegate.openUrls(urls);  // held until the start-up is ready
  }
  QTimer::singleShot(0, &application, [&delegate] { delegate.applicationDidFinishLaunching(); });
  int status = 0;
  {
    const LostDisplayWatch watch([&instance] {
      instance.stopListening();
      endAfterLostDisplay();
    });
    status = QApplication::exec();
  }

  BackgroundWork::end(JobPool::shared(), status);
  // Every widget goes before the application object: the windows here, the status item and its
  // menu with the last owner of the menu, below.
  ApplicationWindows::releaseAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread or job starts: from here on a termination signal is the orderly quit's.
  TerminationSignals::installHandlers();
  shareMallocArenas();
  interpretRegularExpressions();
  if (!HomeFolder::establish()) {
    return 1;
  }
  // The in-memory doubles, when asked for, must be in place before anything reads a path.
  TestableConfiguration::installFromEnvironment();

  // A second start hands its corvane: addresses to the running instance and ends.
  const QStringList arguments = argumentsOf(argc, argv);
  const QStringList urls = SingleInstance::urlsIn(arguments);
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
  const std::unique_ptr<DisplayCheck> display = DisplayCheck::run(argc, argv);
  if (!display) {
    return 1;
  }
  // Before anything of the application can log, so that no line is lost to the default level.
  AppDelegate::prepareLog(arguments);
  // On the main thread, which its timer and its signal belong to, before any job can ask it.
  OrderlyQuit::shared();

  // The linked PHP is read, and the login shell asked for its PATH, on workers while the
  // application starts; nothing waits for the one before the start-up's checks have passed, or
  // for the other before the first shell command.
  PhpEnv::readInBackground();
  Jobs::detach([] { ActiveShell::shared(); });

  return runApplication(*display, instance, role, urls);
}
