/*
 * Ties a window's life to App's list of open windows. A derived controller hands its widget to
 * setWindow(), showWindow() then enters its name in App, and the event filter takes the name out
 * when a close event arrives.
 */
#include "windows/cv_window_controller.h"

#include "app/app.h"
#include "base/log.h"

#include <QEvent>
#include <QWidget>

CVWindowController::CVWindowController() {
  rememberDescription();
}

// Logs the stored text, because at this point metaObject() would name this base class instead of
// the derived one.
CVWindowController::~CVWindowController() {
  Log::performance(QStringLiteral("deinit: ") + description + QStringLiteral(".deinit"));
}

void CVWindowController::setWindow(std::unique_ptr<QWidget> window) {
  if (ownedWindow) {
    ownedWindow->removeEventFilter(this);
  }
  ownedWindow = std::move(window);
  if (ownedWindow) {
    // A menu-bar application goes on when its last window closes, and the window is kept for
    // the next show.
    ownedWindow->setAttribute(Qt::WA_QuitOnClose, false);
    ownedWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    ownedWindow->installEventFilter(this);
  }
  rememberDescription();
}

void CVWindowController::showWindow() {
  rememberDescription();
  if (ownedWindow) {
    ownedWindow->show();
    ownedWindow->raise();
    ownedWindow->activateWindow();
  }
  App::shared().registerWindow(windowName());
}

void CVWindowController::windowWillClose() {
  App::shared().removeWindow(windowName());
}

bool CVWindowController::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees the close before the window does; the event then goes on to the window as
  // usual.
  if (watched == ownedWindow.get() && event->type() == QEvent::Close) {
    windowWillClose();
  }
  return QObject::eventFilter(watched, event);
}

// Called again after construction because metaObject() answers with the base class while the base
// constructor runs.
void CVWindowController::rememberDescription() {
  description = QStringLiteral("<Corvane.%1: 0x%2>")
                    .arg(QString::fromLatin1(metaObject()->className()))
                    .arg(reinterpret_cast<quintptr>(this), 0, 16);
}
