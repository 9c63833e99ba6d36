/*
 * Tests what is read from a Valet nginx site file: the domain and top-level domain from its path,
 * the proxy target and the isolated PHP version from its contents. Each test walks a table, builds
 * a NginxConfigurationFile from a path and a text, and compares the accessors with the expected
 * values. The paths need not exist, as the contents are passed in; std::nullopt means that the
 * text has no such entry.
 */
#include "valet/nginx_configuration_file.h"

#include "support/fixtures.h"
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
  // The last dot of the file name separates the two: my.app.test gives my.app and test. A name
  // without a dot, such as default, serves as both, and a slash at the end of the path is ignored.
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
    // The contents are empty, so both answers can come only from the path.
    const NginxConfigurationFile file(QString::fromUtf8(c.path), QString());
    EXPECT_EQ(file.domain(), QString::fromUtf8(c.domain));
    EXPECT_EQ(file.tld(), QString::fromUtf8(c.tld));
  }
}

TEST(NginxConfigurationFileTest, FindsTheTargetOfAnyWebProxyAndOfOneThatEndsInAPort) {
  struct Case {
    const char* contents;
    std::optional<QString> proxy;
  };
  // Slashes at the end go only when they directly follow the host or port: ":8080/" becomes
  // ":8080" and ":443//" becomes ":443", while "/api/v1/" keeps its last slash. With http or https
  // no port is needed.
  const Case cases[] = {
      {"location / {\n    proxy_pass http://127.0.0.1:8080/;\n}",
       QStringLiteral("http://127.0.0.1:8080")},
      {"    proxy_pass http://127.0.0.1:9999;\n", QStringLiteral("http://127.0.0.1:9999")},
      {"proxy_pass https://[::1]:443//;", QStringLiteral("https://[::1]:443")},
      {"proxy_pass http://example.com;", QStringLiteral("http://example.com")},
      {"proxy_pass http://localhost/;", QStringLiteral("http://localhost")},
      {"proxy_pass http://127.0.0.1:8080/api;", QStringLiteral("http://127.0.0.1:8080/api")},
      {"proxy_pass https://127.0.0.1:8443/api/v1/;",
       QStringLiteral("https://127.0.0.1:8443/api/v1/")},
      {"proxy_pass\thttp://127.0.0.1:3000;", QStringLiteral("http://127.0.0.1:3000")},
      // A target without a scheme still counts when it ends in a port.
      {"proxy_pass 127.0.0.1:8080;", QStringLiteral("127.0.0.1:8080")},
      {"proxy_pass unix:/tmp/app.sock;", std::nullopt},
      // The target does not run on into the next line, whatever ends the line.
      {"proxy_pass http://a\n:80;", std::nullopt},
      {"proxy_pass http://a\r:80;", std::nullopt},
      {"proxy_pass ws\u2028:80;", std::nullopt},
      {"server { listen 80; }", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    const NginxConfigurationFile file(QStringLiteral("/n/api.test"), QString::fromUtf8(c.contents));
    EXPECT_EQ(file.proxy(), c.proxy);
    // A matcher that kept its position between calls would pass the first read and fail this one.
    EXPECT_EQ(file.proxy(), c.proxy) << "a second read gives the same";
  }
}

TEST(NginxConfigurationFileTest, ReadsTheFilesValetWrites) {
  const struct {
    const char* fixture;
    std::optional<QString> proxy;
    std::optional<QString> isolated;
  } cases[] = {
      {"secure_proxy_with_path.test", QStringLiteral("https://127.0.0.1:8443/api"), std::nullopt},
      {"proxy_without_port.test", QStringLiteral("http://localhost"), std::nullopt},
      {"isolated_site.test", std::nullopt, QStringLiteral("8.1")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const NginxConfigurationFile file(
        QStringLiteral("/n/site.test"),
        QString::fromUtf8(readFixture(QStringLiteral("valet/nginx/") + QLatin1String(c.fixture))));
    // Both accessors are checked on each file, so a proxy file must show no isolated version and
    // an isolated site no proxy.
    EXPECT_EQ(file.proxy(), c.proxy);
    EXPECT_EQ(file.isolatedVersion(), c.isolated);
  }
}

TEST(NginxConfigurationFileTest, ReadsTheIsolatedVersionOneDigitEach) {
  struct Case {
    const char* contents;
    std::optional<QString> version;
  };
  // One digit is taken for the major and one for the minor version, with or without a dot between
  // them: 81 and 8.1 both give 8.1, and 8.10 also gives 8.1, as its last digit is dropped. The
  // text php or php@ in front is optional.
  const Case cases[] = {
      {"# ISOLATED_PHP_VERSION=php@8.1\nserver {}", QStringLiteral("8.1")},
      {"ISOLATED_PHP_VERSION=81", QStringLiteral("8.1")},
      {"ISOLATED_PHP_VERSION=php@8.10", QStringLiteral("8.1")},
      {"ISOLATED_PHP_VERSION=php7.4", QStringLiteral("7.4")},
      {"ISOLATED_PHP_VERSION=", std::nullopt},
      // A line terminator is no separator between the digits.
      {"ISOLATED_PHP_VERSION=8\r1", std::nullopt},
      {"ISOLATED_PHP_VERSION=8\u20281", std::nullopt},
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
