#pragma once

#include "base/jobs/active_instance.h"
#include "php/watch/php_config_watcher_owner.h"

#include <memory>

// The application's one ini-file watcher owner, which the start-up installs once it has made it
// on the main thread. Until then (and in engine tests) there is none, and a switch has no watcher
// to move to the new version.
class ActivePhpConfigWatcher
    : public ActiveInstance<PhpConfigWatcherOwner, ActivePhpConfigWatcher> {
public:
  static std::shared_ptr<PhpConfigWatcherOwner> makeDefault() { return nullptr; }
};
