#pragma once

#include "windows/preference_table.h"

#include <functional>
#include <optional>

// The behaviour of one checkbox or select row without its widget: the value it starts with, and
// the rule that a change is stored first and only then acted on, so an icon refresh the action
// starts already sees the new value.
class PreferenceRowModel {
public:
  using Act = std::function<void(PreferenceAction)>;

  PreferenceRowModel(PreferenceRowSpec entry, Act act);

  const PreferenceRowSpec& entry() const { return row; }

  // A checkbox row: whether it starts ticked.
  bool initiallyChecked() const;
  // A select row: the position of the stored option; nothing when none is stored or it matches
  // no option (the pop-up then shows its first item and nothing is stored).
  std::optional<int> initialSelection() const;

  void toggled(bool checked);
  // A select row's choice; a position outside the options does nothing.
  void selected(int index);

private:
  PreferenceRowSpec row;
  Act act;
};
