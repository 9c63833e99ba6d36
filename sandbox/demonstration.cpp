/*
 * Fills the fake Homebrew and Valet folders with a demonstration machine: PHP versions, sites,
 * proxies, and the settings of Valet and Corvane. layout() describes the versions, sites() is the
 * table of sites, and populate() turns that table into project folders, Valet files and service
 * states. The paths come from FakeHomebrew, and populate() goes through the versions it reports,
 * so their pool files must exist before the call. A file that cannot be written ends the whole run
 * with an exception.
 */
#include "demonstration.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

void write(const QString& path, const QByteArray& content) {
  // Dropping the last part of the path leaves the folder: "/a/b/c.json" gives "/a/b". A folder
  // that cannot be made shows up as a failed open below.
  QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(content) != content.size()) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

QString homePath(const QString& relative) {
  return FakeHomebrew::home() + QLatin1Char('/') + relative;
}

const char* packageOf(const QString& kind) {
  if (kind == QLatin1String("laravel"))
    return "laravel/framework";
  if (kind == QLatin1String("symfony"))
    return "symfony/symfony";
  if (kind == QLatin1String("statamic"))
    return "statamic/cms";
  if (kind == QLatin1String("craft"))
    return "craftcms/craft";
  // WordPress and plain sites end here: they get no package in composer.json.
  return nullptr;
}

void writeProject(const QString& folder, const Demonstration::Site& site) {
  const QString kind = QLatin1String(site.kind);
  write(folder + QStringLiteral("/public/index.php"),
        QStringLiteral("<?php\necho 'Hello from %1 on PHP ' . PHP_VERSION;\n")
            .arg(QLatin1String(site.name))
            .toUtf8());
  if (kind == QLatin1String("wordpress")) {
    write(folder + QStringLiteral("/wp-config.php"), "<?php\ndefine('DB_NAME', 'wordpress');\n");
  }
  QJsonObject require;
  // The constraint is null for a site that states no PHP version, and the key is then left out.
  if (site.constraint) {
    require.insert(QStringLiteral("php"), QLatin1String(site.constraint));
  }
  if (const char* package = packageOf(kind)) {
    require.insert(QLatin1String(package), QStringLiteral("*"));
  }
  // A Laravel site with "^8.2" gets both that constraint and laravel/framework. A plain site
  // without a constraint has nothing to require, so no composer.json is written.
  if (!require.isEmpty()) {
    const QJsonObject composer{
        {QStringLiteral("name"), QStringLiteral("demo/") + QLatin1String(site.name)},
        {QStringLiteral("require"), require}};
    write(folder + QStringLiteral("/composer.json"), QJsonDocument(composer).toJson());
  }
}

// What "valet secure" and "valet isolate" leave in Valet's folders.
void writeValetFiles(const Demonstration::Site& site) {
  const QString host = QLatin1String(site.name) + QStringLiteral(".test");
  // A site such as "blog", neither secured nor isolated, gets no Nginx file of its own.
  if (!site.secured && !site.isolatedOn) {
    return;
  }
  QByteArray nginx;
  QString socket = QStringLiteral("valet.sock");
  if (site.isolatedOn) {
    const QString version = QLatin1String(site.isolatedOn);
    nginx += "# ISOLATED_PHP_VERSION=php@" + version.toUtf8() + '\n';
    socket = QStringLiteral("valet%1.sock").arg(QString(version).remove(QLatin1Char('.')));
  }
  nginx += "server {\n    server_name " + host.toUtf8() + ";\n";
  if (site.secured) {
    // The key and certificate share the host's name; the server block below points to the
    // certificate by that same path.
    write(FakeHomebrew::valetPath(QStringLiteral("Certificates/") + host + QStringLiteral(".key")),
          "fake key\n");
    write(FakeHomebrew::valetPath(QStringLiteral("Certificates/") + host + QStringLiteral(".crt")),
          "fake certificate\n");
    nginx += "    listen 443 ssl;\n    ssl_certificate \"" +
             FakeHomebrew::valetPath(QStringLiteral("Certificates/") + host).toUtf8() + ".crt\";\n";
  } else {
    nginx += "    listen 80;\n";
  }
  nginx += "    location ~ \\.php$ {\n        fastcgi_pass \"unix:" +
           FakeHomebrew::valetPath(socket).toUtf8() + "\";\n    }\n}\n";
  // The file is named after the bare host. Proxies are written to the same folder under the same
  // scheme, so a proxy that shared a site's name would replace its file.
  write(FakeHomebrew::valetPath(QStringLiteral("Nginx/") + host), nginx);
}

// Holds plain pointers, so the texts must outlive it; populate() passes string literals.
struct Proxy {
  const char* name;
  const char* target;
  bool secured;
};

// A proxy gets an Nginx file in either case. Its server block does not depend on `secured`, which
// only decides whether the key and certificate are written.
void writeProxy(const Proxy& proxy) {
  const QString host = QLatin1String(proxy.name) + QStringLiteral(".test");
  write(FakeHomebrew::valetPath(QStringLiteral("Nginx/") + host),
        QStringLiteral("server {\n    server_name %1;\n    location / {\n        proxy_pass %2;\n"
                       "    }\n}\n")
            .arg(host, QLatin1String(proxy.target))
            .toUtf8());
  if (proxy.secured) {
    for (const char* suffix : {".key", ".crt"}) {
      write(FakeHomebrew::valetPath(QStringLiteral("Certificates/") + host + QLatin1String(suffix)),
            "fake\n");
    }
  }
}

void writeValetConfiguration() {
  // The "test" here must match the ".test" that the site and proxy writers append to host names.
  // Of the two paths, the first holds the links to linked sites and the second the project folders
  // themselves.
  const QJsonObject config{
      {QStringLiteral("tld"), QStringLiteral("test")},
      {QStringLiteral("paths"), QJsonArray{FakeHomebrew::valetPath(QStringLiteral("Sites")),
                                           homePath(QStringLiteral("Sites"))}},
      {QStringLiteral("loopback"), QStringLiteral("127.0.0.1")}};
  write(FakeHomebrew::valetPath(QStringLiteral("config.json")), QJsonDocument(config).toJson());
}

// The presets name 8.2 and 7.4, both of which layout() has; keep them in step when versions
// change.
void writeCorvaneConfiguration() {
  const QJsonArray presets{
      QJsonObject{{QStringLiteral("name"), QStringLiteral("Debugging on 8.2")},
                  {QStringLiteral("php"), QStringLiteral("8.2")},
                  {QStringLiteral("extensions"), QJsonObject{{QStringLiteral("xdebug"), true}}},
                  {QStringLiteral("configuration"),
                   QJsonObject{{QStringLiteral("memory_limit"), QStringLiteral("1G")},
                               {QStringLiteral("display_errors"), QStringLiteral("On")}}}},
      QJsonObject{{QStringLiteral("name"), QStringLiteral("Legacy projects")},
                  {QStringLiteral("php"), QStringLiteral("7.4")},
                  {QStringLiteral("extensions"), QJsonObject{{QStringLiteral("opcache"), false}}},
                  {QStringLiteral("configuration"),
                   QJsonObject{{QStringLiteral("memory_limit"), QStringLiteral("256M")},
                               {QStringLiteral("post_max_size"), QStringLiteral("64M")},
                               {QStringLiteral("upload_max_filesize"), QStringLiteral("64M")}}}},
  };
  const QJsonObject config{{QStringLiteral("scan_apps"), QJsonArray{}},
                           {QStringLiteral("presets"), presets},
                           {QStringLiteral("services"), QJsonArray{QStringLiteral("mailpit")}}};
  write(homePath(QStringLiteral(".config/corvane/config.json")), QJsonDocument(config).toJson());
}

}  // namespace

FakeHomebrew::Layout Demonstration::layout() {
  return {{
              {QStringLiteral("7.4"), QStringLiteral("7.4.33"), QStringLiteral("php@7.4"),
               QStringLiteral("128M")},
              {QStringLiteral("8.1"), QStringLiteral("8.1.27"), QStringLiteral("php@8.1"),
               QStringLiteral("256M")},
              {QStringLiteral("8.2"), QStringLiteral("8.2.15"), QStringLiteral("php@8.2"),
               QStringLiteral("512M")},
              {QStringLiteral("8.3"), QStringLiteral("8.3.4"), QStringLiteral("php@8.3"),
               QStringLiteral("-1")},
              {QStringLiteral("8.4"), QStringLiteral("8.4.1"), QStringLiteral("php"),
               QStringLiteral("128M")},
          },
          QStringLiteral("8.2")};
}

// The list is built on the first call and lives until the program ends, so the reference stays
// good. The constraints are meant to differ in reach over the versions of layout(): "^7.4|^8.0"
// accepts all five, "~8.1.0" only 8.1 and "^8.4" only 8.4. A nullptr stands for no constraint or
// no isolation, and the writers test for it.
const QList<Demonstration::Site>& Demonstration::sites() {
  static const QList<Site> list = {
      {"shop", "laravel", "^8.2", true, nullptr, false},
      {"legacy-crm", "laravel", "~8.1.0", false, "8.1", false},
      {"intranet", "laravel", "^7.4|^8.0", false, nullptr, false},
      {"blog", "wordpress", nullptr, false, nullptr, false},
      {"agency", "wordpress", nullptr, true, nullptr, false},
      {"api", "symfony", ">=8.3", true, nullptr, false},
      {"admin", "symfony", "^8.1", false, nullptr, false},
      {"portfolio", "statamic", "^8.2", false, nullptr, false},
      {"magazine", "craft", "^8.4", false, nullptr, false},
      {"playground", "plain", nullptr, false, nullptr, false},
      {"docs", "plain", nullptr, false, nullptr, false},
      {"gateway", "laravel", "^8.3", false, nullptr, true},
  };
  return list;
}

void Demonstration::populate() {
  writeValetConfiguration();
  // A machine that Corvane has looked after before: the default pools are moved aside already.
  for (const auto& version : FakeHomebrew::versions()) {
    const QString pool = FakeHomebrew::etcPath(version.majorMinor) + QStringLiteral("/php-fpm.d/");
    // QFile::rename does not overwrite, so where the disabled name is already taken both files
    // stay as they are.
    QFile::rename(pool + QStringLiteral("www.conf"),
                  pool + QStringLiteral("www.conf.disabled-by-corvane"));
  }
  for (const Site& site : sites()) {
    const QString name = QLatin1String(site.name);
    // A linked project goes to Code, which is not among the paths in Valet's config.json, so the
    // link made below is what brings it into one of them.
    const QString folder =
        homePath((site.linked ? QStringLiteral("Code/") : QStringLiteral("Sites/")) + name);
    writeProject(folder, site);
    if (site.linked) {
      QFile::link(folder, FakeHomebrew::valetPath(QStringLiteral("Sites/") + name));
    }
    writeValetFiles(site);
    if (site.isolatedOn) {
      // The service name is always "php@" and the version. That fits the names in layout() up to
      // 8.3, but not 8.4, which is plain "php" there; the one isolated site uses 8.1.
      FakeHomebrew::setServiceStatus(QStringLiteral("php@") + QLatin1String(site.isolatedOn), true,
                                     QStringLiteral("started"));
    }
  }
  for (const Proxy& proxy : {Proxy{"mailpit", "http://127.0.0.1:8025", true},
                             Proxy{"vite", "http://127.0.0.1:5173", false},
                             Proxy{"minio", "http://127.0.0.1:9001", false}}) {
    writeProxy(proxy);
  }
  // Goes with the proxy of the same name above and with the service listed in Corvane's
  // configuration.
  FakeHomebrew::setServiceStatus(QStringLiteral("mailpit"), false, QStringLiteral("started"));
  writeCorvaneConfiguration();
}
