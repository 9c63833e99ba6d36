#include "app/composer/composer_window.h"

#include "base/alerts/better_alert.h"
#include "base/jobs/jobs.h"
#include "base/jobs/thread_contract.h"
#include "base/log.h"
#include "base/notifications/announcement.h"
#include "base/notifications/local_notification.h"
#include "base/paths.h"
#include "base/text/localization.h"
#include "php/php_busy_claim.h"
#include "php/ui_interfaces/main_menu_protocol.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace {

std::optional<QString> detectComposer() {
  Paths::detectComposerBinary();
  return Paths::composer();
}

void refreshMenuLater() {
  Jobs::onMainThread([] {
    const auto menu = ActiveMainMenu::shared();
    menu->refreshIcon();
    menu->rebuildMenu();
  });
}

}  // namespace

std::shared_ptr<ComposerWindow> ComposerWindow::make() {
  return make(Options{});
}

std::shared_ptr<ComposerWindow> ComposerWindow::make(Options options) {
  return std::shared_ptr<ComposerWindow>(new ComposerWindow(std::move(options)));
}

ComposerWindow::ComposerWindow(Options options) : options(std::move(options)) {
}

ComposerWindow::~ComposerWindow() {
  Log::performance(QStringLiteral("deinit: Corvane.ComposerWindow.deinit"));
}

void ComposerWindow::updateGlobalDependencies(bool notify, Completion done) {
  assertOnMainThread("ComposerWindow::updateGlobalDependencies");
  shouldNotify = notify;
  completion = std::move(done);
  const std::optional<QString> composer =
      options.locateComposer ? options.locateComposer() : detectComposer();
  if (!composer) {
    showComposerMissingAlert();
    return;
  }

  // The update relinks nothing: a switch may start or end while it runs, and the busy state stays
  // set until the later of the two has ended.
  busy = std::make_shared<PhpBusyClaim>(PhpBusyClaim::Kind::holdsBusy);
  const auto menu = ActiveMainMenu::shared();
  menu->setBusyImage();
  menu->rebuildMenu();

  window = ActiveProgressWindowPresenter::shared()->display(
      localized(QStringLiteral("alert.composer_progress.title")),
      localized(QStringLiteral("alert.composer_progress.info")));
  window->setStatus(ProgressWindow::Status::info);
  runComposerUpdate(*composer);
}

void ComposerWindow::runComposerUpdate(const QString& composer) {
  window->addToConsole(ComposerUpdateRunner::command(composer) + QLatin1Char('\n'));
  const std::weak_ptr<ComposerWindow> weakSelf = weak_from_this();
  // The output arrives on the pipe reader's thread and goes to the window on the main thread,
  // in the order it came; the run's end is queued behind the last of it.
  ShellProtocol::OutputHandler onOutput = [this, weakSelf](const QString& chunk, ShellStream) {
    Jobs::onMainThread(weakSelf, [this, chunk] { appendOutput(chunk); });
  };
  const ComposerUpdateRunner runner(options.timeout);
  Jobs::run([runner, composer, onOutput] { return runner.run(composer, onOutput); },
            shared_from_this(),
            [this](JobOutcome<ComposerUpdateResult> done) {
              const ComposerUpdateResult result = done.valueOr({});
              if (result.succeeded()) {
                Log::info(result.description());
                completeWithSuccess();
              } else {
                Log::error(result.description());
                completeWithFailure();
              }
            },
            JobFailure::logged(QString()));
}

void ComposerWindow::appendOutput(const QString& chunk) {
  if (window) {
    window->addToConsole(chunk);
  }
}

void ComposerWindow::completeWithSuccess() {
  // The pause lets the user see the update end; the application's end drops it.
  QTimer::singleShot(options.closeDelay, QCoreApplication::instance(), [self = shared_from_this()] {
    if (self->window) {
      self->window->close();
    }
    if (self->shouldNotify) {
      LocalNotification::send(Announcement::composerUpdated());
    }
    self->finish(true);
  });
}

void ComposerWindow::completeWithFailure() {
  if (window) {
    window->setStatus(ProgressWindow::Status::caution);
    // The window stays open with Composer's output, for the user to read and close.
    window->setTexts(localized(QStringLiteral("alert.composer_failure.title")),
                     localized(QStringLiteral("alert.composer_failure.info")));
  }
  finish(false);
}

void ComposerWindow::finish(bool succeeded) {
  window.reset();
  busy.reset();
  refreshMenuLater();
  if (completion) {
    // Taken out first: the completion may start another run that outlives this one.
    const Completion done = std::exchange(completion, {});
    done(succeeded);
  }
}

void ComposerWindow::showComposerMissingAlert() {
  BetterAlert()
      .withInformation("alert.composer_missing.title", "alert.composer_missing.subtitle",
                       "alert.composer_missing.desc")
      .withPrimary("generic.ok")
      .show();
}
