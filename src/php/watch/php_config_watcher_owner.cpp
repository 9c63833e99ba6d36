/*
 * Decides when the watcher of the active version's ini files is placed, replaced or dropped, and
 * when a change on the disk refreshes the menu. A request looks up the version folder on the
 * caller's thread, then hands the placement to a main-thread job, so the current watcher is
 * touched on that thread alone. File events come back through a rate limit, while folder events go
 * round through a forced update.
 */
#include "php/watch/php_config_watcher_owner.h"

#include "base/doubles/testable_file_system.h"
#include "base/files/active_file_system.h"
#include "base/jobs/jobs.h"
#include "base/log.h"
#include "base/paths.h"
#include "php/php_env.h"
#include "php/ui_interfaces/main_menu_protocol.h"
#include "php/watch/qt_file_watch.h"

#include <QUrl>

#include <utility>

// Everything the owner's jobs and handlers touch. They hold it weakly, so a job that runs after
// the owner is gone does nothing.
class PhpConfigWatcherOwner::State : public std::enable_shared_from_this<State> {
public:
  explicit State(Dependencies dependencies) : dependencies(std::move(dependencies)) {}

  void update(bool forceReload) {
    if (dynamic_cast<TestableFileSystem*>(ActiveFileSystem::shared().get()) != nullptr) {
      Log::warning(QStringLiteral("FS watcher is disabled when using testable filesystem."));
      return;
    }
    // With no active version the update ends here, so a watcher placed earlier stays as it is.
    const std::optional<QString> folder = dependencies.versionFolder();
    if (!folder) {
      return;
    }
    Jobs::onMainThread(weak_from_this(),
                       [this, folder = *folder, forceReload] { place(folder, forceReload); });
  }

  void tearDown() {
    if (!current) {
      return;
    }
    Log::performance(QStringLiteral("Turning off all individual existing watchers..."));
    current->tearDown();
    current.reset();
  }

  std::unique_ptr<PhpConfigWatcher> current;

private:
  // A watcher already on this folder is kept, and its time of last refresh with it, unless a
  // reload is forced.
  void place(const QString& folder, bool forceReload) {
    if (!current) {
      start(folder);
    }
    if (current->url() != folder || forceReload) {
      tearDown();
      Log::performance(QStringLiteral("Watcher has stopped watching files. Starting new one..."));
      start(folder);
    }
  }

  // The new watcher has no last refresh yet, so the first change it reports is never held back by
  // the interval. Its handlers hold the state weakly: the state owns the watcher, and a strong
  // pointer would keep both alive for good.
  void start(const QString& folder) {
    Log::performance(QStringLiteral("No watcher currently active..."));
    const std::weak_ptr<State> weak = weak_from_this();
    current = std::make_unique<PhpConfigWatcher>(
        folder, dependencies.files,
        PhpConfigWatcher::Handlers{[weak](const QString& path) {
                                     if (const auto state = weak.lock()) {
                                       state->phpConfigDidChange(path);
                                     }
                                   },
                                   [weak] {
                                     if (const auto state = weak.lock()) {
                                       // Placing anew destroys the watcher whose handler is
                                       // running here, so the work goes through the job that
                                       // update posts.
                                       state->update(true);
                                     }
                                   }});
  }

  void phpConfigDidChange(const QString& path) {
    Log::performance(QStringLiteral("Something has changed in: ") +
                     QUrl::fromLocalFile(path).toString());
    if (!current) {
      return;
    }
    const auto last = current->lastUpdate();
    // A refresh at 10.000 s drops a change at 10.750 s and lets one at 10.751 s through. Dropped
    // changes leave the stored time alone, so steady writes cannot postpone the next refresh.
    if (last && dependencies.clock() - *last <= minimumRefreshInterval) {
      return;
    }
    Log::performance(QStringLiteral("Refreshing menu..."));
    Jobs::onMainThread([] { ActiveMainMenu::shared()->reloadCorvaneMenuInBackground(); });
    current->setLastUpdate(dependencies.clock());
  }

  // Const because update reads it on any thread without a lock.
  const Dependencies dependencies;
};

namespace {

// Fills the gaps before the state is built, since calling an empty std::function throws.
PhpConfigWatcherOwner::Dependencies completed(PhpConfigWatcherOwner::Dependencies dependencies) {
  if (!dependencies.files) {
    dependencies.files = std::make_shared<QtFileWatch>();
  }
  if (!dependencies.clock) {
    dependencies.clock = [] { return std::chrono::steady_clock::now(); };
  }
  if (!dependencies.versionFolder) {
    dependencies.versionFolder = &PhpConfigWatcherOwner::activeVersionFolder;
  }
  return dependencies;
}

}  // namespace

PhpConfigWatcherOwner::PhpConfigWatcherOwner(Dependencies dependencies)
    : state(std::make_shared<State>(completed(std::move(dependencies)))) {
}

PhpConfigWatcherOwner::~PhpConfigWatcherOwner() {
  tearDown();
}

void PhpConfigWatcherOwner::updatePhpConfigWatcher(bool forceReload) {
  state->update(forceReload);
}

const PhpConfigWatcher* PhpConfigWatcherOwner::watcher() const {
  return state->current.get();
}

void PhpConfigWatcherOwner::tearDown() {
  state->tearDown();
}

std::optional<QString> PhpConfigWatcherOwner::activeVersionFolder() {
  const auto installation = PhpEnv::shared().currentInstall();
  if (!installation || !installation->version()) {
    Log::warning(
        QStringLiteral("No watcher was placed for the ini files: there is no active PHP version."));
    return std::nullopt;
  }
  // For PHP 8.3.12 the folder ends in "/php/8.3".
  return Paths::etcPath() + QStringLiteral("/php/") + installation->version()->shortText();
}
