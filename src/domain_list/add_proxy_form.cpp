/*
 * Checks the input of the add-proxy sheet and words its texts, with the name rules and the title
 * taken from AddSiteForm. The subject is tested before the domain and the first failure ends the
 * check, so the user sees one message at a time.
 */
#include "domain_list/add_proxy_form.h"

#include "base/text/localization.h"
#include "base/text/platform_regex.h"
#include "domain_list/add_site_form.h"
#include "valet/valet_proxy.h"
#include "valet/valet_proxy_target_error.h"

#include <algorithm>

QString AddProxyForm::normalise(const QString& text) {
  return AddSiteForm::normalise(text);
}

bool AddProxyForm::isValidSubject(const QString& subject) {
  static const QRegularExpression pattern =
      platformRegex(QStringLiteral(R"(\Ahttps?://[^\s'"`;{}/]+(/[^\s'"`;{}]*)?:\d+\z)"));
  // The same rule the engine applies before it hands a target to Valet.
  return pattern.match(subject).hasMatch() && !ValetProxyTargetError::problemOf(subject);
}

std::optional<QString> AddProxyForm::validationError(const QString& domain, const QString& subject,
                                                     const ValetSites& sites,
                                                     const ValetProxies& proxies,
                                                     const QString& tld) {
  if (subject.isEmpty()) {
    return QStringLiteral("domain_list.add.errors.empty_proxy");
  }
  if (!isValidSubject(subject)) {
    return QStringLiteral("domain_list.add.errors.subject_invalid");
  }
  // The domain follows the rules of a site name: not empty, not used by a site, and acceptable to
  // Valet.
  if (const auto error = AddSiteForm::validationError(domain, sites, tld)) {
    return error;
  }
  // AddSiteForm knows only the sites, so the other proxies are compared here, by exact text.
  if (std::any_of(proxies.begin(), proxies.end(),
                  [&domain](const auto& proxy) { return proxy->domain == domain; })) {
    return QStringLiteral("domain_list.add.errors.already_exists");
  }
  return std::nullopt;
}

QString AddProxyForm::secureTitle(const QString& domain, const QString& tld) {
  return AddSiteForm::secureTitle(domain, tld);
}

QString AddProxyForm::preview(const QString& domain, const QString& subject, bool secure,
                              const QString& tld) {
  if (domain.isEmpty() || subject.isEmpty()) {
    return localized(QStringLiteral("domain_list.add.empty_fields"));
  }
  const QString scheme = secure ? QStringLiteral("https") : QStringLiteral("http");
  // An https subject selects the warning text. `scheme` is that of the new proxy and follows the
  // checkbox, not the subject; both texts take the same four values in the same order.
  const QString key = subject.startsWith(QLatin1String("https://"))
                          ? QStringLiteral("domain_list.add.proxy_https_warning")
                          : QStringLiteral("domain_list.add.proxy_available");
  return localized(key, {subject, scheme, domain, tld});
}
