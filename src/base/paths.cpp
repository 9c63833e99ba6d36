#include "base/paths.h"

#include "base/files/active_file_system.h"
#include "base/files/user_id.h"
#include "base/log.h"
#include "base/machine_architecture.h"
#include "base/process/active_shell.h"

#include <pwd.h>
#include <unistd.h>

QString Paths::text(HomebrewDir dir) {
  return dir == HomebrewDir::usr ? QStringLiteral("/usr/local") : QStringLiteral("/opt/homebrew");
}

// The match is exact: "/usr/local" gives usr, but "/usr/local/" gives nothing.
std::optional<Paths::HomebrewDir> Paths::homebrewDirFromText(const QString& value) {
  for (const auto dir : {HomebrewDir::opt, HomebrewDir::usr}) {
    if (value == text(dir)) {
      return dir;
    }
  }
  return std::nullopt;
}

Paths::HomebrewDir Paths::homebrewDirForArchitecture(const QString& architecture) {
  return architecture == QLatin1String("x86_64") ? HomebrewDir::usr : HomebrewDir::opt;
}

Paths::Paths(HomebrewDir dir) : dir(dir) {
}

Paths& Paths::shared() {
  static Paths instance(homebrewDirForArchitecture(machineArchitecture()));
  return instance;
}

std::optional<QString> Paths::userName() const {
  const std::lock_guard lock(mutex);
  return detectedUserName;
}

void Paths::detectUser() {
  const ShellOutput output = ActiveShell::shared()->capture(QStringLiteral("id -un"));
  const QStringList lines = output.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Without output, a name found earlier is kept.
  if (lines.isEmpty()) {
    return;
  }
  // Locked only now, so readers are not held up while the command runs.
  const std::lock_guard lock(mutex);
  detectedUserName = lines.first();
}

QString Paths::homePath() {
  return ActiveFileSystem::shared()->homeDirectory();
}

QString Paths::currentUser() {
  if (auto name = shared().userName()) {
    return *name;
  }
  if (const passwd* entry = getpwuid(UserId::current())) {
    return QString::fromLocal8Bit(entry->pw_name);
  }
  return qEnvironmentVariable("USER");
}

std::optional<QString> Paths::composer() {
  const std::lock_guard lock(shared().mutex);
  return shared().composerPath;
}

void Paths::detectComposerBinary() {
  std::optional<QString> found;
  for (const auto& candidate :
       {QStringLiteral("/usr/local/bin/composer"), QStringLiteral("/opt/homebrew/bin/composer")}) {
    if (ActiveFileSystem::shared()->fileExists(candidate)) {
      found = candidate;
      break;
    }
  }
  if (!found) {
    Log::warning(QStringLiteral("Composer was not found."));
  }
  const std::lock_guard lock(shared().mutex);
  // Stored even when nothing was found, so an earlier path does not linger.
  shared().composerPath = found;
}

// Nested guards must end in reverse order, since each restores the prefix it found.
Paths::PrefixOverride::PrefixOverride(HomebrewDir replacement)
    : previous(shared().dir.exchange(replacement)) {
}

Paths::PrefixOverride::~PrefixOverride() {
  shared().dir.store(previous);
}
