/*
 * Puts a function in Qt's message handler chain: each message goes on to the handler found there
 * before, then, on the main thread, the X connection is tested and a broken one starts the stored
 * callback. Qt takes a plain function pointer, so the state sits in file-level variables that hold
 * one watch at a time.
 */
#include "platform/lost_display_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <atomic>

#if defined(CORVANE_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#endif

namespace {

// Read by every thread that logs through Qt, written by the main thread.
std::atomic<QtMessageHandler> previousHandler{nullptr};
std::function<void()>* installedEnd = nullptr;
// Not cleared again: a message logged while the callback runs re-enters inspect() and must not
// start it twice.
std::atomic<bool> ending{false};

// False without an application object, as there is then no thread to compare with.
bool onMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

void inspect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (const QtMessageHandler previous = previousHandler.load(); previous != nullptr) {
    previous(type, context, message);
  }
  // Only the main thread installs and removes the watch: other threads never look at it.
  if (onMainThread() && installedEnd != nullptr && LostDisplayWatch::displayIsLost() &&
      !ending.exchange(true)) {
    (*installedEnd)();
  }
}

}  // namespace

LostDisplayWatch::LostDisplayWatch(std::function<void()> endInOrder) {
  installedEnd = new std::function<void()>(std::move(endInOrder));
  previousHandler = qInstallMessageHandler(&inspect);
}

LostDisplayWatch::~LostDisplayWatch() {
  // The handler goes before the callback is deleted, so no later main-thread message can reach a
  // freed one.
  qInstallMessageHandler(previousHandler.load());
  delete installedEnd;
  installedEnd = nullptr;
}

bool LostDisplayWatch::displayIsLost() {
#if defined(CORVANE_HAVE_XCB)
  if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
    return false;
  }
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // Reads the error state xcb keeps for the connection, with no request to the server; nonzero
  // stays so once it is broken.
  return x11 != nullptr && x11->connection() != nullptr &&
         xcb_connection_has_error(x11->connection()) != 0;
#else
  return false;
#endif
}
