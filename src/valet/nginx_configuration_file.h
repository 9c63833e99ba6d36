#pragma once

#include <QString>

#include <optional>

// One of Valet's Nginx site files, named after its host ("mysite.test"): the address a proxy
// forwards to and the PHP version an isolated site runs on. The caller reads the file; this type
// never touches the disk. The two facts are worked out on first read, so one object is not to be
// shared between threads.
class NginxConfigurationFile {
public:
  NginxConfigurationFile(const QString& path, const QString& contents);

  const QString& contents() const { return text; }
  // The file name without its one trailing "." and top-level domain: "api.testing.test" is the
  // host "api.testing". A name without a dot is its own domain and top-level domain.
  const QString& domain() const { return host; }
  const QString& tld() const { return topLevelDomain; }

  // The target of the first "proxy_pass" line whose address ends in a port ("http://127.0.0.1:80"
  // of "proxy_pass http://127.0.0.1:80/;").
  const std::optional<QString>& proxy() const;
  // The major.minor of the first ISOLATED_PHP_VERSION marker, one digit each ("8.1" of "php@8.1"
  // and of "81").
  const std::optional<QString>& isolatedVersion() const;

private:
  QString text;
  QString host;
  QString topLevelDomain;
  mutable std::optional<std::optional<QString>> proxyTarget;
  mutable std::optional<std::optional<QString>> isolated;
};
