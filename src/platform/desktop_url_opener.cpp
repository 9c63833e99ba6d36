/*
 * Gives a main-thread job its own copy of the address; the caller gets no result.
 */
#include "platform/desktop_url_opener.h"

#include "base/jobs/jobs.h"
#include "base/log.h"

#include <QDesktopServices>

void DesktopUrlOpener::open(const QUrl& address) {
  Jobs::onMainThread([address] {
    if (!QDesktopServices::openUrl(address)) {
      Log::error(QStringLiteral("The address could not be opened: ") +
                 address.toString(QUrl::FullyEncoded));
    }
  });
}
