#pragma once

#include "base/alerts/alert_presenter.h"
#include "base/alerts/alert_text.h"

class QObject;

// The platform's standard alert, shown as a sheet on a window.
class Alert {
public:
  // Main thread only (off it nothing is shown). Returns at once; `action` runs later, on the main
  // thread, when and only when the sheet ends with the first button. The second button is added
  // only when its text is not empty.
  static void confirm(QObject* window, const AlertText& messageText,
                      const AlertText& informativeText, const AlertText& buttonTitle,
                      const AlertText& secondButtonTitle, AlertStyle style,
                      std::function<void()> action);
};
