#pragma once

#include "base/jobs/active_instance.h"

#include <QUrl>

// Opens a web address in the user's default browser. Implemented by the platform layer; any
// thread, returns at once, and the outcome is not reported back.
class UrlOpener {
public:
  virtual ~UrlOpener() = default;
  virtual void open(const QUrl& address) = 0;
};

// The process-wide opener. The application installs the desktop's one at start and tests put a
// recording one in place; until then an address is only logged.
class ActiveUrlOpener : public ActiveInstance<UrlOpener, ActiveUrlOpener> {
public:
  static std::shared_ptr<UrlOpener> makeDefault();
};
