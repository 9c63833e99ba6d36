#include "valet/valet_proxy.h"

#include "base/files/active_file_system.h"
#include "base/log.h"

#include <algorithm>

#include <utility>

ValetProxy::ValetProxy(QString domain, QString tld, QString target, bool secured)
    : domain(std::move(domain)), tld(std::move(tld)), target(std::move(target)), secured(secured) {
}

std::optional<QUrl> ValetProxy::makeUrl() const {
  return valetUrl(secured, domain, tld);
}

void ValetProxy::determineSecured() {
  secured = ActiveFileSystem::shared()->fileExists(QStringLiteral("~/.config/valet/Certificates/") +
                                                   domain + QLatin1Char('.') + tld +
                                                   QStringLiteral(".key"));
}

namespace {

// Letters and digits of any script (an international name is sent in its ASCII form), the
// hyphen and the underscore that folder names often hold. Anything else (an "@", "#", "?", "/",
// ":" or a blank) would make the text of an address name another host than the site's.
bool isHostLabel(QStringView label) {
  if (label.isEmpty()) {
    return false;
  }
  for (const QChar character : label) {
    if (!character.isLetterOrNumber() && character != QLatin1Char('-') &&
        character != QLatin1Char('_')) {
      return false;
    }
  }
  return true;
}

bool isHostName(const QString& name) {
  const QList<QStringView> labels = QStringView(name).split(QLatin1Char('.'));
  return std::all_of(labels.begin(), labels.end(), isHostLabel);
}

// Scheme and host are set each for itself, so nothing in the name can become another part.
std::optional<QUrl> addressOf(bool secured, const QString& name) {
  if (!isHostName(name)) {
    return std::nullopt;
  }
  QUrl url;
  url.setScheme(secured ? QStringLiteral("https") : QStringLiteral("http"));
  url.setHost(name, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) {
    return std::nullopt;
  }
  return url;
}

}  // namespace

std::optional<QUrl> valetUrl(bool secured, const QString& host, const QString& tld) {
  const QString name = host + QLatin1Char('.') + tld;
  auto url = addressOf(secured, name);
  if (!url) {
    Log::info(QStringLiteral("`") + name +
              QStringLiteral("` is no valid host name, so it has no address to open."));
  }
  return url;
}

bool hasValetAddress(const QString& host, const QString& tld) {
  return addressOf(false, host + QLatin1Char('.') + tld).has_value();
}
