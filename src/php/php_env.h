#pragma once

#include "homebrew/homebrew_package.h"
#include "homebrew/linked_php_formula.h"
#include "php/active_php_installation.h"
#include "php/php_installation.h"

#include "base/jobs/shared_snapshot.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class PhpSwitcherDelegate;
class ValetFacts;

// The PHP side of the machine: the installed versions Valet can serve and those it cannot, one
// PhpInstallation per usable version, what Homebrew's plain php formula stands for and the
// linked installation. Filled once at start-up; read from the main thread and from workers.
//
// Everything a worker writes is swapped in as one immutable snapshot, so a reader on another
// thread sees either the old state or the new one, never half of it.
class PhpEnv : public LinkedPhpFormula {
public:
  using Installations = QHash<QString, std::shared_ptr<const PhpInstallation>>;

  // The one environment of the process; made on first use, which reads the linked installation
  // on the calling thread before it returns, unless readInBackground() made it first.
  static PhpEnv& shared();
  // Makes the shared environment at once and reads its linked installation on a worker: the
  // application's start-up goes on meanwhile (its checks need no PHP), and the first reader of
  // currentInstall() waits for that read. Called once, early in main, before anything else uses
  // shared().
  static void readInBackground();

  // Reads the linked installation. The application uses shared(); tests make their own.
  PhpEnv();
  // Reads it on a worker; currentInstall() waits for that read until an installation is set.
  struct BackgroundRead {};
  explicit PhpEnv(BackgroundRead);
  PhpEnv(const PhpEnv&) = delete;
  PhpEnv& operator=(const PhpEnv&) = delete;

  // Whether long jobs hold the environment: busy while any PhpBusyClaim is held (a switch, a
  // Composer update, a menu job that re-reads the installation), so the first of two overlapping
  // jobs to end cannot clear it under the other. Any thread.
  class Busy {
  public:
    bool load() const { return holders.load() > 0; }
    explicit operator bool() const { return load(); }
    int holderCount() const { return holders.load(); }
    // Whether a job that unlinks and links versions holds it.
    bool relinkingVersions() const { return relinking.load(); }
    // Runs `then` once no relink holds the versions: at once when none does, else on the thread
    // whose relink ends, as it lets go. Another relink may have begun by the time it runs.
    void afterRelink(std::function<void()> then);

  private:
    friend class PhpBusyClaim;
    void relinkEnded();

    std::atomic<int> holders{0};
    std::atomic<bool> relinking{false};
    std::mutex waitingMutex;
    std::vector<std::function<void()>> waiting;
  };

  // While it is set the status menu shows its busy form and its periodic refresh leaves the
  // installation alone. Taken and released only through PhpBusyClaim.
  Busy isBusy;

  // Told about a global switch; never kept alive from here.
  std::shared_ptr<PhpSwitcherDelegate> delegate() const { return switcherDelegate.load().lock(); }
  void setDelegate(const std::weak_ptr<PhpSwitcherDelegate>& value) {
    switcherDelegate.store(value);
  }

  // Installed and usable major.minor versions, newest first.
  QStringList availablePhpVersions() const { return versions()->available; }
  // Installed but not supported by the installed Valet's major version, newest first.
  QStringList incompatiblePhpVersions() const { return versions()->incompatible; }
  // One entry per available version that reads as major.minor, keyed by that text.
  Installations cachedPhpInstallations() const { return versions()->installations; }

  // The linked PHP as last read; replaced whole, never changed. While the first read still runs
  // on a worker (readInBackground), this waits for it.
  std::shared_ptr<const ActivePhpInstallation> currentInstall() const;
  // The linked installation's formula, "php" when none is linked.
  QString linkedPhpFormulaName() const override;
  void setCurrentInstall(std::shared_ptr<const ActivePhpInstallation> installation);

  // The first entry of the plain php formula's package information; null until it was read.
  std::shared_ptr<const HomebrewPackage> homebrewPackage() const { return alias.load()->package; }

  // The major.minor version the plain php formula installs: "8.2" while Homebrew is faked,
  // otherwise the formula's first alias without "php@", when that is a plain major.minor text.
  std::optional<QString> phpAliasVersion() const;

  // The following block on shell commands: background jobs only.

  // Reads the plain php formula's package information ("brew info php --json").
  void determinePhpAlias();
  // Lists Homebrew's versioned formulae, sorts them by what the installed Valet supports, reads
  // each usable one's full version and has every listed version's shell script written. Tests
  // give a Valet of their own.
  void detectPhpVersions(const ValetFacts& valet);
  // The known "php@" versions named by listing lines, optionally only those whose php exists,
  // optionally having each one's shell script written.
  QSet<QString> extractPhpVersions(const QStringList& lines, bool checkBinaries,
                                   bool generateHelpers);

  // After a switch to `version`: whether the linked installation now is that version; when it
  // is, it is remembered as the last chosen global version. Main thread.
  bool validateSwitch(const QString& version) const;

  static QStringList sortedNewestFirst(const QSet<QString>& versions);
  // «["8.2", "8.1"]», «[]» for none.
  static QString listText(const QStringList& versions);

private:
  struct DetectedVersions {
    QStringList available;
    QStringList incompatible;
    Installations installations;
  };
  struct PhpAlias {
    std::shared_ptr<const HomebrewPackage> package;
    // Checked once when the package is stored, so a malformed alias is reported once.
    std::optional<QString> version;
  };

  std::shared_ptr<const DetectedVersions> versions() const { return detected.load(); }

  SharedSnapshot<PhpSwitcherDelegate, std::weak_ptr<PhpSwitcherDelegate>> switcherDelegate;
  SharedSnapshot<const DetectedVersions> detected;
  SharedSnapshot<const ActivePhpInstallation> activeInstallation;
  // The read started by readInBackground(); it stands for the installation until one is set.
  std::shared_future<std::shared_ptr<const ActivePhpInstallation>> firstRead;
  std::atomic<bool> installationSet{true};
  SharedSnapshot<const PhpAlias> alias;
};
