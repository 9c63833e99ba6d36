// The scan of Valet's sites and proxies on a real folder, against a floor that makes the same
// file-system calls (existence tests, link reads, listings and file reads) in a plain loop with
// no parsing and no objects; and the scan of 5,000 sites against that of 500, which should take
// no more than ten times as long (less is better than linear). Both are measured in pairs, one side
// right after the other.

#include "base/files/active_file_system.h"
#include "base/files/file_system_protocol.h"
#include "base/files/real_file_system.h"
#include "valet/active_site_php_versions.h"
#include "valet/fixed_site_php_versions.h"
#include "valet/project_types.h"
#include "valet/valet.h"
#include "valet/valet_scanner.h"

#include "support/paired_ratios.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class HomedFileSystem : public RealFileSystem {
public:
  explicit HomedFileSystem(QString home) : home(std::move(home)) {}
  QString homeDirectory() const override { return home; }

private:
  QString home;
};

void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::abort();
  }
}

QByteArray nginxFile(const QString& host, bool isolated) {
  QByteArray text;
  if (isolated) {
    text += "# ISOLATED_PHP_VERSION=php@8.0\n";
  }
  text += "server {\n    listen 127.0.0.1:80;\n    server_name " + host.toUtf8() + " www." +
          host.toUtf8() + " *." + host.toUtf8() + ";\n";
  for (int line = 0; line < 30; ++line) {
    text +=
        "    fastcgi_param SCRIPT_FILENAME /Users/user/.composer/vendor/laravel/valet/"
        "server.php;\n";
  }
  return text + "}\n";
}

// A home folder with `count` sites: even ones parked in ~/Parked, odd ones linked from Valet's
// Sites folder to ~/Projects. Every site has a composer.json (a third of them Laravel, a third
// WordPress by its marker file, a third of no type), an Nginx file (a fifth isolated on 8.0) and
// half a certificate; a quarter have a .valetrc and a quarter a .valetphprc. A tenth as many
// proxies sit beside the sites' Nginx files.
class SiteFixture {
public:
  explicit SiteFixture(int count) : count(count) {
    const QString valet = home + QStringLiteral("/.config/valet");
    QDir().mkpath(valet + QStringLiteral("/Sites"));
    QDir().mkpath(home + QStringLiteral("/Parked"));
    write(valet + QStringLiteral("/config.json"),
          (QStringLiteral(R"({"tld": "test", "paths": [")") + home +
           QStringLiteral(R"(/Parked", ")") + valet + QStringLiteral(R"(/Sites"]})"))
              .toUtf8());
    for (int i = 0; i < count; ++i) {
      const QString name = QStringLiteral("site%1").arg(i);
      const bool parked = i % 2 == 0;
      const QString folder =
          home + (parked ? QStringLiteral("/Parked/") : QStringLiteral("/Projects/")) + name;
      QDir().mkpath(folder);
      if (!parked) {
        QFile::link(folder, valet + QStringLiteral("/Sites/") + name);
      }
      const QByteArray framework =
          i % 3 == 0 ? QByteArray(R"(, "laravel/framework": "^10.0")") : QByteArray();
      write(folder + QStringLiteral("/composer.json"),
            R"({"name": "acme/site", "require": {"php": "^8.1")" + framework +
                R"(, "guzzlehttp/guzzle": "^7.2"}, "require-dev": {"phpunit/phpunit": "^10"}})");
      if (i % 3 == 1) {
        write(folder + QStringLiteral("/wp-config.php"), "<?php\n");
      }
      if (i % 4 == 0) {
        write(folder + QStringLiteral("/.valetrc"), "PHP=php@8.2\n");
      } else if (i % 4 == 1) {
        write(folder + QStringLiteral("/.valetphprc"), "php@8.1\n");
      }
      if (i % 2 == 0) {
        write(valet + QStringLiteral("/Certificates/") + name + QStringLiteral(".test.key"), "k");
      }
      write(valet + QStringLiteral("/Nginx/") + name + QStringLiteral(".test"),
            nginxFile(name + QStringLiteral(".test"), i % 5 == 0));
    }
    for (int i = 0; i < count / 10; ++i) {
      write(valet + QStringLiteral("/Nginx/proxy%1.test").arg(i),
            "server {\n    location / {\n        proxy_pass http://127.0.0.1:" +
                QByteArray::number(8000 + i) + ";\n    }\n}\n");
    }
  }

  // Puts this home's file system and configuration in place.
  void activate() {
    ActiveFileSystem::install(fileSystem);
    Valet::shared().loadConfiguration();
  }

  QTemporaryDir folder;
  QString home = QDir(folder.path()).canonicalPath();
  std::shared_ptr<HomedFileSystem> fileSystem = std::make_shared<HomedFileSystem>(home);
  int count;
};

std::map<int, std::unique_ptr<SiteFixture>>& fixtures() {
  static std::map<int, std::unique_ptr<SiteFixture>> made;
  return made;
}

QByteArray readRaw(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file-system calls one site costs the scan, in its order, without the work between them.
std::size_t floorSite(FileSystemProtocol& fs, const QString& home, const QString& path) {
  std::size_t bytes = 0;
  if (!fs.pathExists(path)) {
    return bytes;
  }
  QString folder = path;
  if (fs.isSymlink(path)) {
    folder = fs.symlinkDestination(path);
  } else if (!fs.isDirectory(path)) {
    return bytes;
  }
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const QString host = name + QStringLiteral(".test");
  bytes += fs.fileExists(QStringLiteral("~/.config/valet/Certificates/") + host +
                         QStringLiteral(".key"));
  if (fs.fileExists(QStringLiteral("~/.config/valet/Nginx/") + host)) {
    bytes += readRaw(home + QStringLiteral("/.config/valet/Nginx/") + host).size();
  }
  QByteArray composer;
  if (fs.fileExists(folder + QStringLiteral("/composer.json"))) {
    composer = readRaw(folder + QStringLiteral("/composer.json"));
  }
  if (fs.fileExists(folder + QStringLiteral("/.valetrc"))) {
    bytes += readRaw(folder + QStringLiteral("/.valetrc")).size();
  } else if (fs.fileExists(folder + QStringLiteral("/.valetphprc"))) {
    bytes += readRaw(folder + QStringLiteral("/.valetphprc")).size();
  }
  if (!composer.contains("laravel/framework")) {
    for (const ProjectTypeMarkers& type : projectTypeMarkerFiles()) {
      bool found = false;
      for (const QString& marker : type.markerPaths) {
        found = fs.pathExists(folder + marker) || found;
      }
      if (found) {
        break;
      }
    }
  }
  return bytes + static_cast<std::size_t>(composer.size());
}

std::size_t floorScan(const SiteFixture& fixture) {
  FileSystemProtocol& fs = *fixture.fileSystem;
  std::size_t bytes = 0;
  for (const QString& path : Valet::shared().config()->paths) {
    for (const QString& entry : fs.listDirectory(path)) {
      bytes += floorSite(fs, fixture.home, path + QLatin1Char('/') + entry);
    }
  }
  const QString nginx = fixture.home + QStringLiteral("/.config/valet/Nginx");
  for (const QString& name : QDir(nginx).entryList(
           QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    const QByteArray text = readRaw(nginx + QLatin1Char('/') + name);
    if (text.contains("proxy_pass")) {
      bytes += fs.fileExists(QStringLiteral("~/.config/valet/Certificates/") + name +
                             QStringLiteral(".key"));
    }
    bytes += static_cast<std::size_t>(text.size());
  }
  return bytes;
}

// One scan of the fixture's sites; false when it did not find every site and proxy.
bool scan(SiteFixture& fixture) {
  Valet::shared().reloadSites();
  return Valet::shared().sites().size() == fixture.count &&
         Valet::shared().proxies().size() == fixture.count / 10;
}

// The floor, then the scan, of 5,000 sites.
void BM_ScanAgainstFloorInTurn(benchmark::State& state) {
  SiteFixture& fixture = *fixtures().at(5000);
  fixture.activate();
  PairedRatios::run(
      state, "floor", [&fixture] { benchmark::DoNotOptimize(floorScan(fixture)); },
      [&fixture] { return scan(fixture); });
}

// The scan of 500 sites, then that of 5,000; making each fixture the active one is not timed.
void BM_ScanOf5000AgainstScanOf500InTurn(benchmark::State& state) {
  SiteFixture& small = *fixtures().at(500);
  SiteFixture& large = *fixtures().at(5000);
  PairedRatios::Recorder pairs(state, "linear");
  for (auto _ : state) {
    state.PauseTiming();
    small.activate();
    state.ResumeTiming();
    bool found = false;
    pairs.reference([&] { found = scan(small); });
    if (!found) {
      state.SkipWithError("the scan did not find every site and proxy");
      return;
    }
    state.PauseTiming();
    large.activate();
    state.ResumeTiming();
    if (!pairs.measured([&] { return scan(large); })) {
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ActiveSitePhpVersions::install(std::make_shared<FixedSitePhpVersions>(
      QStringList{QStringLiteral("8.2"), QStringLiteral("8.1"), QStringLiteral("8.0")},
      VersionNumber::make(QStringLiteral("8.1.13"))));
  ValetScanner::active();  // the disk scanner, made before the timing starts
  for (const int count : {500, 5000}) {
    fixtures().emplace(count, std::make_unique<SiteFixture>(count));
  }
  benchmark::RegisterBenchmark("BM_ScanAgainstFloorInTurn/5000", BM_ScanAgainstFloorInTurn)
      ->UseRealTime()
      ->MinTime(2.0)
      ->Repetitions(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ScanOf5000AgainstScanOf500InTurn",
                               BM_ScanOf5000AgainstScanOf500InTurn)
      ->UseRealTime()
      ->MinTime(2.0)
      ->Repetitions(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nThe Valet site scan, median of the pairs:\n");
  printFigure("Valet::reloadSites / file-system floor, 5,000 sites", PairedRatios::median("floor"),
              FigureTarget::atMost(2.0, "<= 2.0"));
  printFigure("Valet::reloadSites, 5,000 sites / 500 sites", PairedRatios::median("linear"),
              FigureTarget::atMost(11.0, "<= 11"));
  fixtures().clear();
  benchmark::Shutdown();
  return 0;
}
