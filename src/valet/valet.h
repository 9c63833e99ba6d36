#pragma once

#include "base/jobs/shared_snapshot.h"
#include "base/text/version_number.h"
#include "php/valet_facts.h"
#include "valet/domain_scanner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

// The installed Laravel Valet: its version, its configuration, the features its major version
// supports, and the flag that keeps a second scan of its sites from starting.
//
// Background jobs and the main thread read these at the same time, so each value is published
// whole: the version and the configuration as immutable snapshots replaced in one step, the
// features and the busy flag as atomics. A reader never sees a value half built.
class Valet : public ValetFacts {
public:
  enum class FeatureFlag { isolatedSites };

  // Valet's own "~/.config/valet/config.json"; other members of the file are ignored.
  struct Configuration {
    QString tld;                         // "tld", required: the top-level domain of every site
    QStringList paths;                   // "paths", required: the folders whose entries are sites
    std::optional<QString> loopback;     // "loopback"
    std::optional<QString> defaultSite;  // "default": the folder of Valet's default site

    // Throws JsonDecodeError when the text is not a JSON object, "tld" or "paths" is missing, or
    // any of the four members holds another type (a null optional member counts as missing).
    static Configuration decode(const QByteArray& json);
  };

  static QString configurationPath() { return QStringLiteral("~/.config/valet/config.json"); }
  static QString recommendedMinimumVersion() { return QStringLiteral("2.16.2"); }

  // The one model of the process, made on first use. Tests make their own.
  static Valet& shared();

  Valet() = default;
  Valet(const Valet&) = delete;
  Valet& operator=(const Valet&) = delete;

  // Stored by the start-up's environment checks from "valet --version".
  std::optional<VersionNumber> version() const override;
  void setVersion(const VersionNumber& value);

  // The last configuration decoded successfully, or nothing before the first one.
  std::shared_ptr<const Configuration> config() const;
  // Reads and decodes the configuration file through the active file system. A failure is
  // logged and keeps the configuration loaded before. Blocks: background jobs only.
  void loadConfiguration();

  QList<FeatureFlag> features() const;
  bool hasFeature(FeatureFlag flag) const;
  bool isolatesSites() const override;
  // By the major version: 3 and 4 can isolate sites, 2 cannot, any other is not supported.
  void evaluateFeatureSupport();
  // Evaluates the features, then compares the version with the recommended minimum; an older one
  // is logged and its alert shown on the main thread (not waited for).
  void validateVersion();
  // Shows, on the main thread, the alert about a top-level domain other than "test" while the
  // user has not turned that warning off.
  void notifyAboutUnsupportedTLD() const;

  // Main thread only; each gives the response its alert ended with.
  static int showMinimumVersionAlert(const QString& installedVersion);
  static int showUnsupportedTldAlert();

  // Whether "valet --version" reports Composer platform issues of Valet's own installation.
  // Runs a shell command: background jobs only.
  static bool hasPlatformIssues();

  // Demonstration mode: with "CORVANE_MARKETING_MODE" in the environment (any value, the empty
  // one too) the demonstration scanner is put in place, and with it the demonstration
  // interactor, so that no action on a demonstration site runs a command. shared() runs it once,
  // when it makes the model. True when the demonstration was put in place.
  static bool installMarketingModeScanner();

  // The last scan's results: the default site first, then the others by folder; the proxies in
  // the scanner's order. Each list is one immutable snapshot, replaced whole by the next scan.
  ValetSites sites() const;
  QStringList isolatedPhpVersions() const override;
  ValetProxies proxies() const;

  // Scans the configured folders, the default site and the Nginx folder with the active scanner
  // and publishes the results. Skipped, not queued, while another scan runs. Blocks on the disk:
  // background jobs only.
  void reloadSites();

  // Puts `updated` where `previous` stands in the published list; nothing when a newer scan has
  // dropped `previous` already. How a changed site or proxy is published.
  void replaceSite(const std::shared_ptr<const ValetSite>& previous,
                   std::shared_ptr<const ValetSite> updated);
  void replaceProxy(const std::shared_ptr<const ValetProxy>& previous,
                    std::shared_ptr<const ValetProxy> updated);

  // The scan's guard. Whoever holds a claim is the one scan running; the flag is released when
  // the claim ends, also when the scan throws.
  class BusyClaim {
  public:
    BusyClaim() = default;
    BusyClaim(BusyClaim&& other) noexcept : owner(other.owner) { other.owner = nullptr; }
    BusyClaim& operator=(BusyClaim&&) = delete;
    ~BusyClaim();

    // False when another scan held the flag already.
    explicit operator bool() const { return owner != nullptr; }

  private:
    friend class Valet;
    explicit BusyClaim(Valet* owner) : owner(owner) {}
    Valet* owner = nullptr;
  };

  bool isBusy() const { return busy.load(); }
  // Takes the flag only when it was free (compare-and-set), so of two callers at once one wins.
  BusyClaim claimBusy();

private:
  struct ScannedDomains {
    ValetSites sites;
    ValetProxies proxies;
  };

  static unsigned bit(FeatureFlag flag) { return 1U << static_cast<unsigned>(flag); }
  void publish(ScannedDomains domains);

  SharedSnapshot<const VersionNumber> installedVersion;
  SharedSnapshot<const Configuration> configuration;
  std::atomic<unsigned> featureBits{0};
  std::atomic<bool> busy{false};
  SharedSnapshot<const ScannedDomains> scanned{std::make_shared<const ScannedDomains>()};
  // Orders the replacement of one entry with the publication of a whole scan.
  std::mutex publication;
};
