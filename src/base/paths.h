#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

// Where Homebrew lives and the folders and executables under it, chosen once by the machine's
// architecture; plus the home folder, the login name and the Composer executable.
class Paths {
public:
  enum class HomebrewDir { opt, usr };

  static QString text(HomebrewDir dir);
  static std::optional<HomebrewDir> homebrewDirFromText(const QString& text);
  // "x86_64" (Intel, or an Intel build translated on Apple silicon) is /usr/local; anything else
  // (arm64, Linux's aarch64) is /opt/homebrew.
  static HomebrewDir homebrewDirForArchitecture(const QString& architecture);

  static Paths& shared();

  HomebrewDir baseDir() const { return dir.load(); }
  std::optional<QString> userName() const;

  // Runs "id -un" through the active shell and keeps its first non-empty line. Blocks: call it
  // from a background job.
  void detectUser();

  static QString prefix() { return text(shared().baseDir()); }
  static QString binPath() { return prefix() + QStringLiteral("/bin"); }
  static QString brew() { return binPath() + QStringLiteral("/brew"); }
  static QString php() { return binPath() + QStringLiteral("/php"); }
  static QString valet() { return binPath() + QStringLiteral("/valet"); }
  static QString phpConfig() { return binPath() + QStringLiteral("/php-config"); }
  static QString optPath() { return prefix() + QStringLiteral("/opt"); }
  static QString etcPath() { return prefix() + QStringLiteral("/etc"); }
  static QString cellarPath() { return prefix() + QStringLiteral("/Cellar"); }

  // The home folder of the active file system (the in-memory double has its own).
  static QString homePath();

  // The login name; before "id -un" has answered, the name of the process's own user.
  static QString currentUser();

  static std::optional<QString> composer();
  // Looks for Composer in /usr/local/bin, then /opt/homebrew/bin, whatever the prefix.
  static void detectComposerBinary();

  // Puts another prefix in place for the guard's lifetime (tests of the derived paths).
  class PrefixOverride {
  public:
    explicit PrefixOverride(HomebrewDir replacement);
    ~PrefixOverride();
    PrefixOverride(const PrefixOverride&) = delete;
    PrefixOverride& operator=(const PrefixOverride&) = delete;

  private:
    HomebrewDir previous;
  };

private:
  explicit Paths(HomebrewDir dir);

  std::atomic<HomebrewDir> dir;
  mutable std::mutex mutex;
  std::optional<QString> detectedUserName;
  std::optional<QString> composerPath;
};
