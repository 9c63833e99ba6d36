#include "platform/x11_connection.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef CORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

#ifdef CORVANE_HAVE_XCB
// Shared by the caller and the thread that connects, which may outlive the caller's wait.
struct Attempt {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;
  xcb_connection_t* connection = nullptr;
};

// xcb_connect waits for the server's set-up answer without a limit, so it runs on a thread of its
// own. One that is given up stays blocked until the server answers or the process ends, and then
// closes what it made.
xcb_connection_t* connectWithin(const QByteArray& display, std::chrono::milliseconds bound) {
  const auto attempt = std::make_shared<Attempt>();
  std::thread([attempt, display] {
    xcb_connection_t* made = xcb_connect(display.constData(), nullptr);
    const std::lock_guard lock(attempt->mutex);
    if (attempt->abandoned) {
      xcb_disconnect(made);
      return;
    }
    attempt->connection = made;
    attempt->done = true;
    attempt->finished.notify_one();
  }).detach();
  std::unique_lock lock(attempt->mutex);
  if (!attempt->finished.wait_for(lock, bound, [&attempt] { return attempt->done; })) {
    attempt->abandoned = true;
    return nullptr;
  }
  if (xcb_connection_has_error(attempt->connection) != 0) {
    xcb_disconnect(attempt->connection);
    return nullptr;
  }
  return attempt->connection;
}
#endif

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open(const QByteArray& display,
                                                   std::chrono::milliseconds bound) {
  if (display.isEmpty()) {
    return nullptr;
  }
#ifdef CORVANE_HAVE_XCB
  xcb_connection_t* connection = connectWithin(display, bound);
  if (connection == nullptr) {
    return nullptr;
  }
  return std::unique_ptr<X11Connection>(new X11Connection(connection));
#else
  // Without xcb the platform's own X11 client is the only judge.
  static_cast<void>(bound);
  return std::unique_ptr<X11Connection>(new X11Connection(nullptr));
#endif
}

X11Connection::~X11Connection() {
#ifdef CORVANE_HAVE_XCB
  if (connection != nullptr) {
    xcb_disconnect(connection);
  }
#endif
}
