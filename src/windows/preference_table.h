#pragma once

#include "base/settings/preference_name.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a row of the preferences window does to the status menu once it has stored its value.
enum class PreferenceAction { none, refreshIcon, refreshIconAndMenu };

// One row of the preferences window, as data: the setting it edits, how, and its texts (keys of
// the string table; an empty section key stands for no heading).
struct PreferenceRowSpec {
  enum class Kind { checkbox, select, shortcut };

  Kind kind = Kind::checkbox;
  PreferenceName preference = PreferenceName::showPhpDoctorSuggestions;
  QString sectionKey;
  QString descriptionKey;
  QString titleKey;  // the checkbox's text; empty for the other kinds
  PreferenceAction action = PreferenceAction::none;
  // A select row's options and the prefix of their texts' keys ("prefix.option").
  QStringList options;
  QString localizationPrefix;
};

struct PreferenceTabSpec {
  QString label;  // "General", "Appearance", "Visibility", "Notifications"
  QString icon;   // the symbol the tab shows
  std::vector<PreferenceRowSpec> rows;
};

// The four tabs of the preferences window with their rows, in order.
const std::vector<PreferenceTabSpec>& preferenceTabs();
