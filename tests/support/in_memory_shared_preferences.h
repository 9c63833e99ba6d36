#pragma once

#include "base/settings/preference_name.h"

class Preferences;

// Preferences::shared() for tests, made over in-memory user defaults so that a test may change
// settings without touching the user's own; its configuration-file load is finished (over an
// empty file in a temporary home) when this returns. Must be the first use of
// Preferences::shared() in the test executable; otherwise it fails the running test.
Preferences& inMemorySharedPreferences();

// Gives a boolean preference of the shared preferences a value for the guard's lifetime.
class ScopedPreference {
public:
  ScopedPreference(PreferenceName name, bool value);
  ~ScopedPreference();
  ScopedPreference(const ScopedPreference&) = delete;
  ScopedPreference& operator=(const ScopedPreference&) = delete;

private:
  PreferenceName name;
  bool previous;
};
