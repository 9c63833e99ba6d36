#include "platform/desktop_url_opener.h"

#include "base/log.h"

#include <QDesktopServices>

void DesktopUrlOpener::open(const QUrl& address) {
  if (!QDesktopServices::openUrl(address)) {
    Log::error(QStringLiteral("The address could not be opened: ") + address.toString());
  }
}
