#pragma once

#include <functional>

// Qt's X11 platform ends the process with exit(1) from inside the event loop the moment it finds
// its connection to the X server broken (the server ended, the session logged out), warning just
// before it does. That exit would destroy the shared services under the jobs still running and
// could cut a relink of the PHP versions in half. The watch looks at the connection whenever Qt
// warns on the main thread while it is installed, and on a broken one runs `endInOrder`, which
// must end the process itself: Qt's exit never comes.
//
// Main thread; after the application object exists. Elsewhere than on X11 it does nothing.
class LostDisplayWatch {
public:
  explicit LostDisplayWatch(std::function<void()> endInOrder);
  ~LostDisplayWatch();
  LostDisplayWatch(const LostDisplayWatch&) = delete;
  LostDisplayWatch& operator=(const LostDisplayWatch&) = delete;

  // Whether the connection to the display has broken; false off X11.
  static bool displayIsLost();
};
