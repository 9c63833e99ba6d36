#include "windows/managed_windows.h"

#include "app/ui_interfaces/url_opener.h"
#include "windows/onboarding_window.h"
#include "windows/place_above_centre.h"
#include "windows/place_window_top_right.h"
#include "windows/preferences_window.h"
#include "windows/warning_source.h"
#include "windows/warnings_window.h"

namespace {

// Each controller type gets a static pointer of its own. It is returned by reference so that
// callers can fill or reset it.
template <class Controller>
std::unique_ptr<Controller>& slot() {
  static std::unique_ptr<Controller> controller;
  return controller;
}

// The controller of the process, made on first use; `made` tells whether this call made it.
template <class Controller>
Controller& sharedController(bool* made = nullptr) {
  auto& controller = slot<Controller>();
  // Must be read before the slot is filled; afterwards it would be false every time.
  if (made) {
    *made = !controller;
  }
  if (!controller) {
    controller = std::make_unique<Controller>();
  }
  return *controller;
}

}  // namespace

// Returned by reference so that the application can assign it; it is empty until then.
std::function<QWidget*(const PreferenceRowSpec&, QWidget*)>&
PreferencesWindowController::shortcutRowFactory() {
  static std::function<QWidget*(const PreferenceRowSpec&, QWidget*)> factory;
  return factory;
}

PreferencesWindowController::PreferencesWindowController() {
  setWindow(
      std::make_unique<PreferencesWindow>(PreferencesWindow::actOnMenu, shortcutRowFactory()));
}

PreferencesWindow& PreferencesWindowController::preferences() const {
  // The cast holds because the constructor sets a PreferencesWindow.
  return *static_cast<PreferencesWindow*>(window());
}

PreferencesWindowController& PreferencesWindowController::show() {
  bool made = false;
  auto& controller = sharedController<PreferencesWindowController>(&made);
  controller.showWindow();
  if (made) {
    placeWindowTopRight(*controller.window());
  }
  return controller;
}

PreferencesWindowController* PreferencesWindowController::existing() {
  return slot<PreferencesWindowController>().get();
}

OnboardingWindowController::OnboardingWindowController() {
  setWindow(std::make_unique<OnboardingWindow>());
}

OnboardingWindowController& OnboardingWindowController::show() {
  auto& controller = sharedController<OnboardingWindowController>();
  controller.showWindow();
  placeAboveCentre(*controller.window());
  return controller;
}

OnboardingWindowController* OnboardingWindowController::existing() {
  return slot<OnboardingWindowController>().get();
}

WarningsWindowController::WarningsWindowController() {
  // The list is taken now, whereas refresh is passed as a function to call later. The opener is
  // looked up when a link is opened.
  setWindow(std::make_unique<WarningsWindow>(
      WarningSource::current(), WarningSource::refresh,
      [](const QUrl& url) { ActiveUrlOpener::shared()->open(url); }));
}

WarningsWindow& WarningsWindowController::warnings() const {
  return *static_cast<WarningsWindow*>(window());
}

WarningsWindowController& WarningsWindowController::show() {
  auto& controller = sharedController<WarningsWindowController>();
  controller.showWindow();
  placeAboveCentre(*controller.window());
  return controller;
}

WarningsWindowController* WarningsWindowController::existing() {
  return slot<WarningsWindowController>().get();
}

// Empty slots are left as they are. Afterwards existing() returns null, and another show() would
// make a new controller.
void ManagedWindows::releaseAll() {
  slot<PreferencesWindowController>().reset();
  slot<OnboardingWindowController>().reset();
  slot<WarningsWindowController>().reset();
}
