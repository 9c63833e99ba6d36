#pragma once

#include "windows/cv_window_controller.h"

#include <functional>
#include <memory>

class OnboardingWindow;
class PreferencesWindow;
class WarningsWindow;

// The controllers of the preferences, onboarding and warnings windows. Each is made on its first
// show and kept for the rest of the process; closing its window only hides it.
class PreferencesWindowController : public CVWindowController {
  Q_OBJECT

public:
  // Makes the window on the first call (placed at the top right of the screen), then shows it;
  // later shows leave it where the user put it.
  static PreferencesWindowController& show();
  static PreferencesWindowController* existing();

  // How the application makes the shortcut row; set before the first show.
  static std::function<QWidget*(const struct PreferenceRowSpec&, QWidget*)>& shortcutRowFactory();

  QString windowName() const override { return QStringLiteral("Preferences"); }
  PreferencesWindow& preferences() const;

  PreferencesWindowController();
};

class OnboardingWindowController : public CVWindowController {
  Q_OBJECT

public:
  // Shows the window, placed above the centre of its screen on every show.
  static OnboardingWindowController& show();
  static OnboardingWindowController* existing();

  QString windowName() const override { return QStringLiteral("Onboarding"); }

  OnboardingWindowController();
};

class WarningsWindowController : public CVWindowController {
  Q_OBJECT

public:
  // Shows the window, placed above the centre of its screen on every show. The list it shows is
  // the one of its creation until its refresh button is pressed.
  static WarningsWindowController& show();
  static WarningsWindowController* existing();

  QString windowName() const override { return QStringLiteral("Warnings"); }
  WarningsWindow& warnings() const;

  WarningsWindowController();
};

namespace ManagedWindows {
// Destroys the controllers made so far, and their windows with them: every widget must be gone
// before the application object is. Main thread, once the event loop has ended.
void releaseAll();
}  // namespace ManagedWindows
