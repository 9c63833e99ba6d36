#pragma once

#include "app/ui_interfaces/url_opener.h"

// Opens addresses with the desktop's opener (Qt's desktop services: the default browser). The
// request is made on the main thread; a refusal is logged.
class DesktopUrlOpener : public UrlOpener {
public:
  void open(const QUrl& address) override;
};
