#include "valet/valet_proxy.h"

#include "base/files/active_file_system.h"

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

std::optional<QUrl> valetUrl(bool secured, const QString& host, const QString& tld) {
  const QString text = (secured ? QStringLiteral("https://") : QStringLiteral("http://")) + host +
                       QLatin1Char('.') + tld;
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) {
    return std::nullopt;
  }
  return url;
}
