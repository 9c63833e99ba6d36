/*
 * Supplies the fallback opener, which logs a warning with the fully encoded address instead of
 * opening it.
 */
#include "app/ui_interfaces/url_opener.h"

#include "base/log.h"

namespace {

class DetachedUrlOpener : public UrlOpener {
public:
  void open(const QUrl& address) override {
    Log::warning(QStringLiteral("No address opener is installed; not opened: ") +
                 address.toString(QUrl::FullyEncoded));
  }
};

}  // namespace

std::shared_ptr<UrlOpener> ActiveUrlOpener::makeDefault() {
  return std::make_shared<DetachedUrlOpener>();
}
