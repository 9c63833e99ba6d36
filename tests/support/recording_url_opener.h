#pragma once

#include "app/ui_interfaces/url_opener.h"

#include <QList>

#include <mutex>

// Keeps every address it was asked to open, from any thread.
class RecordingUrlOpener : public UrlOpener {
public:
  void open(const QUrl& address) override {
    const std::lock_guard lock(mutex);
    addresses << address;
  }

  QList<QUrl> opened() const {
    const std::lock_guard lock(mutex);
    return addresses;
  }

private:
  mutable std::mutex mutex;
  QList<QUrl> addresses;
};
