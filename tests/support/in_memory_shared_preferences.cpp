/*
 * Builds the process-wide preferences over in-memory doubles and lets a guard change one boolean
 * for a while. The accessor and the guards share one static reference, so whichever comes first
 * runs the whole setup: write the file, put the doubles in place, create the preferences, wait for
 * their load. Guards for the same name must end in reverse order of creation, since each restores
 * the value it found.
 */
#include "support/in_memory_shared_preferences.h"

#include "base/doubles/testable_shell.h"
#include "base/files/active_file_system.h"
#include "base/process/active_shell.h"
#include "base/settings/active_user_defaults.h"
#include "base/settings/in_memory_user_defaults.h"
#include "base/settings/preferences.h"
#include "support/homed_real_file_system.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace {

Preferences& makeInMemory() {
  QTemporaryDir home;
  const QString folder = home.path() + QStringLiteral("/.config/corvane");
  QDir().mkpath(folder);
  QFile config(folder + QStringLiteral("/config.json"));
  if (!config.open(QIODevice::WriteOnly) || config.write("{}") != 2) {
    ADD_FAILURE() << "Could not write the empty configuration file in " << qPrintable(folder);
  }
  config.close();

  // The load runs in a background job that reaches for the active shell and file system when it
  // runs, so the doubles stay in place until it has finished.
  auto store = std::make_shared<InMemoryUserDefaults>();
  const ActiveUserDefaults::Override defaults(store);
  const ActiveShell::Override shell(std::make_shared<TestableShell>());
  // Declared after the temporary home, so this override ends before that folder is deleted.
  const ActiveFileSystem::Override files(std::make_shared<HomedRealFileSystem>(home.path()));

  Preferences& preferences = Preferences::shared();
  // Making the preferences writes values to the active store, so an empty one shows that they
  // already existed.
  if (store->storedValues().isEmpty()) {
    ADD_FAILURE() << "Preferences::shared() was made before the in-memory store was in place.";
    return preferences;
  }
  const QDeadlineTimer deadline(std::chrono::seconds(60));
  // Presets are there until the load replaces them with what `{}` holds, which is none; their
  // absence therefore marks its end.
  while (preferences.customPreferences()->presets && !deadline.hasExpired()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (preferences.customPreferences()->presets) {
    ADD_FAILURE() << "The configuration file of the shared preferences was never loaded.";
  }
  return preferences;
}

}  // namespace

Preferences& inMemorySharedPreferences() {
  static Preferences& preferences = makeInMemory();
  return preferences;
}

ScopedPreference::ScopedPreference(PreferenceName name, bool value)
    : name(name), previous(inMemorySharedPreferences().isEnabled(name)) {
  inMemorySharedPreferences().update(name, value);
}

ScopedPreference::~ScopedPreference() {
  inMemorySharedPreferences().update(name, previous);
}
