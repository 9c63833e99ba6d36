#pragma once

#include "app/url_opener.h"

#include <QList>

// Keeps every web address it is asked to open, in order (main thread).
class RecordingUrlOpener : public UrlOpener {
public:
  void open(const QUrl& address) override { opened.append(address); }

  const QList<QUrl>& addresses() const { return opened; }

private:
  QList<QUrl> opened;
};
