/*
 * Chooses the shortcut service by platform name, and returns the refusing service whenever a
 * condition for X11 is not met, so callers get a non-null pointer either way.
 */
#include "platform/global_hotkey_backend.h"

#include <QGuiApplication>

#if defined(CORVANE_HAVE_XCB)
#include "platform/x11/x11_hotkey_service.h"

#include <QtGui/qguiapplication_platform.h>
#endif

std::shared_ptr<GlobalHotkeyService> makeGlobalHotkeyService() {
  return makeGlobalHotkeyService(QGuiApplication::platformName());
}

std::shared_ptr<GlobalHotkeyService> makeGlobalHotkeyService(const QString& platformName) {
#if defined(CORVANE_HAVE_XCB)
  // qGuiApp is checked because the name comes from the caller and does not prove that an
  // application exists.
  if (platformName == QLatin1String("xcb") && qGuiApp != nullptr) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && x11->connection() != nullptr) {
      return std::make_shared<X11HotkeyService>(x11->connection());
    }
  }
#else
  Q_UNUSED(platformName);
#endif
  return std::make_shared<RefusingHotkeyService>();
}
