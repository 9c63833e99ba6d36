#pragma once

#include "valet/domain_scanner.h"

#include <QString>

#include <optional>

// The rules of the add-proxy sheet: the subject requests are forwarded to, the proxy's domain,
// whether both may be used and the texts that follow them.
class AddProxyForm {
public:
  static QString normalise(const QString& text);
  // Matches the whole subject: "http://" or "https://", a host and an optional path without
  // blanks, quotes, ";", "{" or "}", then ":" and a port, and nothing the engine refuses to hand
  // Valet ("$", "#" and "\" among it). Anything else could reach the proxy's Nginx file and fail
  // nginx for every site.
  static bool isValidSubject(const QString& subject);
  // The string-table key of the first rule the input breaks, or nothing when it may be used. A
  // domain that a site or another proxy already uses is refused.
  static std::optional<QString> validationError(const QString& domain, const QString& subject,
                                                const ValetSites& sites,
                                                const ValetProxies& proxies, const QString& tld);

  static QString secureTitle(const QString& domain, const QString& tld);
  static QString preview(const QString& domain, const QString& subject, bool secure,
                         const QString& tld);
};
