/*
 * Ties one row of the preference table to the shared preferences: starting values are read from
 * them, and a change is written to them before the row's action goes to the callback.
 */
#include "windows/preference_row_model.h"

#include "base/settings/preferences.h"

// `act` must be callable, since both change handlers invoke it without a check.
PreferenceRowModel::PreferenceRowModel(PreferenceRowSpec entry, Act act)
    : row(std::move(entry)), act(std::move(act)) {
}

bool PreferenceRowModel::initiallyChecked() const {
  return Preferences::shared().isEnabled(row.preference);
}

// Matches the stored text against the row's options: with php, elephant and none, a stored
// "elephant" gives 1. A stored value that is not text counts as none.
std::optional<int> PreferenceRowModel::initialSelection() const {
  const PreferenceCache cache = Preferences::shared().cachedPreferences();
  const auto stored = cache.find(row.preference);
  if (stored == cache.end() || !stored->second) {
    return std::nullopt;
  }
  const QString* text = std::get_if<QString>(&*stored->second);
  if (!text) {
    return std::nullopt;
  }
  const int index = static_cast<int>(row.options.indexOf(*text));
  return index >= 0 ? std::optional(index) : std::nullopt;
}

void PreferenceRowModel::toggled(bool checked) {
  Preferences::shared().update(row.preference, checked);
  act(row.action);
}

void PreferenceRowModel::selected(int index) {
  if (index < 0 || index >= row.options.size()) {
    return;
  }
  Preferences::shared().update(row.preference, row.options[index]);
  act(row.action);
}
