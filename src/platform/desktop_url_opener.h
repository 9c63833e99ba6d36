#pragma once

#include "app/url_opener.h"

// Opens web addresses with the desktop's default browser.
class DesktopUrlOpener : public UrlOpener {
public:
  void open(const QUrl& address) override;
};
