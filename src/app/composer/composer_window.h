#pragma once

#include "app/composer/composer_update_runner.h"
#include "app/ui_interfaces/progress_window.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PhpBusyClaim;

// One run of Composer's global update, shown live in a progress window. Make a new one for each
// run and call updateGlobalDependencies; the run's own jobs keep the object alive until the run
// has ended. While it runs the PHP environment is busy, so the status menu shows its busy form.
//
// A second run started while one runs is not refused: both run, each in its own window.
class ComposerWindow : public std::enable_shared_from_this<ComposerWindow> {
public:
  using Completion = std::function<void(bool succeeded)>;
  // Where Composer is: a path, or nothing when it is not installed. Main thread.
  using ComposerLocator = std::function<std::optional<QString>()>;

  struct Options {
    std::chrono::milliseconds timeout = ComposerUpdateRunner::defaultTimeout;
    // How long a successful run's window stays up before it closes.
    std::chrono::milliseconds closeDelay{std::chrono::seconds(1)};
    // Detects Composer's executable afresh (Paths::detectComposerBinary) unless replaced.
    ComposerLocator locateComposer;
  };

  static std::shared_ptr<ComposerWindow> make();
  static std::shared_ptr<ComposerWindow> make(Options options);
  ~ComposerWindow();
  ComposerWindow(const ComposerWindow&) = delete;
  ComposerWindow& operator=(const ComposerWindow&) = delete;

  // Starts the run and returns at once; main thread. `notify`: a success posts the Composer
  // notification (under its preference). `completion` is called once on the main thread when
  // the run has ended, with its outcome, but never when Composer is missing: then only the
  // missing-Composer alert is shown and nothing else changes.
  void updateGlobalDependencies(bool notify, Completion completion);

  static void showComposerMissingAlert();

private:
  explicit ComposerWindow(Options options);

  void runComposerUpdate(const QString& composer);
  void appendOutput(const QString& chunk);
  void completeWithSuccess();
  void completeWithFailure();
  // Gives back the busy state and the window, refreshes the menu and tells the caller.
  void finish(bool succeeded);

  const Options options;
  bool shouldNotify = false;
  Completion completion;
  std::shared_ptr<ProgressWindow> window;
  std::shared_ptr<PhpBusyClaim> busy;
};
