#pragma once

#include "base/jobs/active_instance.h"
#include "base/log.h"

#include <QUrl>

// Opens a web address in the user's default browser. The platform layer installs the real one;
// until then the request is logged and nothing opens. Returns at once; main thread.
class UrlOpener {
public:
  virtual ~UrlOpener() = default;
  virtual void open(const QUrl& address) = 0;
};

class DetachedUrlOpener : public UrlOpener {
public:
  void open(const QUrl& address) override {
    Log::warning(QStringLiteral("No web page opener is installed; not opened: ") +
                 address.toString());
  }
};

class ActiveUrlOpener : public ActiveInstance<UrlOpener, ActiveUrlOpener> {
public:
  static std::shared_ptr<UrlOpener> makeDefault() { return std::make_shared<DetachedUrlOpener>(); }
};
