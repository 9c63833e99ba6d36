#include "valet/nginx_configuration_file.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(NginxConfigurationFileTest, TakesDomainAndTldFromTheFileName) {
  struct Case {
    const char* path;
    const char* domain;
    const char* tld;
  };
  const Case cases[] = {
      {"/home/u/.config/valet/Nginx/mysite.test", "mysite", "test"},
      {"/n/my.app.test", "my.app", "test"},
      {"/n/test.test", "test", "test"},
      // One trailing top-level domain goes, not every occurrence of it.
      {"/n/api.testing.test", "api.testing", "test"},
      {"/n/a.test.b.test", "a.test.b", "test"},
      {"/n/default", "default", "default"},
      {"/n/site.localhost/", "site", "localhost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const NginxConfigurationFile file(QString::fromUtf8(c.path), QString());
    EXPECT_EQ(file.domain(), QString::fromUtf8(c.domain));
    EXPECT_EQ(file.tld(), QString::fromUtf8(c.tld));
  }
}

TEST(NginxConfigurationFileTest, FindsTheProxyTargetOnlyWhenItEndsInAPort) {
  struct Case {
    const char* contents;
    std::optional<QString> proxy;
  };
  const Case cases[] = {
      {"location / {\n    proxy_pass http://127.0.0.1:8080/;\n}",
       QStringLiteral("http://127.0.0.1:8080")},
      {"    proxy_pass http://127.0.0.1:9999;\n", QStringLiteral("http://127.0.0.1:9999")},
      {"proxy_pass https://[::1]:443//;", QStringLiteral("https://[::1]:443")},
      {"proxy_pass http://example.com;", std::nullopt},
      {"proxy_pass http://127.0.0.1:8080/api;", std::nullopt},
      // The target does not run on into the next line.
      {"proxy_pass http://a\n:80;", std::nullopt},
      {"server { listen 80; }", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    const NginxConfigurationFile file(QStringLiteral("/n/api.test"), QString::fromUtf8(c.contents));
    EXPECT_EQ(file.proxy(), c.proxy);
    EXPECT_EQ(file.proxy(), c.proxy) << "a second read gives the same";
  }
}

TEST(NginxConfigurationFileTest, ReadsTheIsolatedVersionOneDigitEach) {
  struct Case {
    const char* contents;
    std::optional<QString> version;
  };
  const Case cases[] = {
      {"# ISOLATED_PHP_VERSION=php@8.1\nserver {}", QStringLiteral("8.1")},
      {"ISOLATED_PHP_VERSION=81", QStringLiteral("8.1")},
      {"ISOLATED_PHP_VERSION=php@8.10", QStringLiteral("8.1")},
      {"ISOLATED_PHP_VERSION=php7.4", QStringLiteral("7.4")},
      {"ISOLATED_PHP_VERSION=", std::nullopt},
      {"fastcgi_pass unix:/valet.sock;", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    const NginxConfigurationFile file(QStringLiteral("/n/site.test"),
                                      QString::fromUtf8(c.contents));
    EXPECT_EQ(file.isolatedVersion(), c.version);
  }
}

}  // namespace
