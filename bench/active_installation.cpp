// Reading the linked PHP installation against the floor of its five processes (php-config once,
// php three times for the limits, php once for the scanned ini files) started directly one
// after another with posix_spawn, their output read to the end. The Homebrew prefix is mapped
// onto a temporary folder by a thin layer over the real command runner and file system, so the
// processes, pipes and file reads are all real. Two prefixes: one whose php and php-config are
// small sh scripts (what the target is set for: the processes are as cheap as they come, so the
// reading itself shows), and one whose php is Debian's own PHP, as a user's machine runs it.

#include "base/files/active_file_system.h"
#include "base/files/real_file_system.h"
#include "base/paths.h"
#include "base/process/active_command.h"
#include "base/process/real_command.h"
#include "php/active_php_installation.h"

#include "support/paired_ratios.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

QString prefixRoot;  // the temporary folder standing in for the Homebrew prefix now

QString mapped(const QString& path) {
  const QString prefix = Paths::prefix();
  if (path == prefix || path.startsWith(prefix + QLatin1Char('/'))) {
    return prefixRoot + path.mid(prefix.size());
  }
  return path;
}

class MappedCommand : public CommandProtocol {
public:
  QString execute(const QString& path, const QStringList& arguments, bool trimNewlines) override {
    return real.execute(mapped(path), arguments, trimNewlines);
  }

private:
  RealCommand real;
};

class MappedFileSystem : public RealFileSystem {
public:
  QString readString(const QString& path) override {
    return RealFileSystem::readString(mapped(path));
  }
  bool fileExists(const QString& path) override { return RealFileSystem::fileExists(mapped(path)); }
};

bool writeExecutable(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
    return false;
  }
  file.close();
  return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray iniText(int lines, bool withExtensions) {
  QByteArray text = "[PHP]\n";
  for (int i = 0; i < lines; ++i) {
    text += "; a comment line as php.ini has many of\nsetting_" + QByteArray::number(i) +
            " = value" + QByteArray::number(i) + "\n";
  }
  text += "memory_limit = 128M\n";
  return withExtensions ? text + "extension=calendar\nzend_extension=xdebug\n" : text;
}

// About as many lines as the php.ini Homebrew installs (two per setting).
constexpr int realisticIniSettings = 950;

// Debian's PHP, as the php8.2-cli package installs it.
const QString debianPhp = QStringLiteral("/usr/bin/php8.2");

QString etcFolder(const QString& root) {
  return root + QStringLiteral("/etc/php/8.2");
}

QString phpIniPath(const QString& root) {
  return etcFolder(root) + QStringLiteral("/php.ini");
}

// A php-config answering the version (Homebrew's is a sh script too), php.ini and two scanned
// files of a realistic size, and php: a sh script answering what the installation asks, or a
// link to Debian's PHP, which reads this php.ini and these scanned files (see usePrefix).
bool makePrefix(const QString& root, bool realPhp) {
  const QString etc = etcFolder(root);
  if (!QDir().mkpath(root + QStringLiteral("/bin")) ||
      !QDir().mkpath(etc + QStringLiteral("/conf.d"))) {
    return false;
  }
  const QByteArray scanned = (etc + QStringLiteral("/conf.d/10-opcache.ini,\n") + etc +
                              QStringLiteral("/conf.d/20-xdebug.ini\n"))
                                 .toUtf8();
  const QByteArray php =
      "#!/bin/sh\n"
      "case \"$2\" in\n"
      "  *memory_limit*) printf 128M ;;\n"
      "  *upload_max_filesize*) printf 2M ;;\n"
      "  *post_max_size*) printf 8M ;;\n"
      "  *php_ini_scanned_files*) printf '" +
      scanned +
      "' ;;\n"
      "esac\n";
  const bool phpMade = realPhp ? QFile::link(debianPhp, root + QStringLiteral("/bin/php"))
                               : writeExecutable(root + QStringLiteral("/bin/php"), php);
  // The scanned files load no extension: Debian's PHP would warn that php.ini already did.
  return phpMade &&
         writeExecutable(root + QStringLiteral("/bin/php-config"), "#!/bin/sh\necho 8.2.10\n") &&
         writeFile(phpIniPath(root), iniText(realisticIniSettings, true)) &&
         writeFile(etc + QStringLiteral("/conf.d/10-opcache.ini"), iniText(5, false)) &&
         writeFile(etc + QStringLiteral("/conf.d/20-xdebug.ini"), iniText(5, false));
}

// One child as every child of ours must start (a session of its own, standard input from
// /dev/null, standard error inherited as the direct command runner leaves it), its output read
// to the end, then reaped: what no runner can do without.
void spawnAndRead(const char* path, char* const* argv) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    std::abort();
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  if (posix_spawn(&pid, path, &actions, &attributes, argv, environ) != 0) {
    std::abort();
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  char buffer[4096];
  while (read(out[0], buffer, sizeof buffer) > 0) {
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
}

struct Invocation {
  std::vector<QByteArray> words;
  std::vector<char*> argv;

  explicit Invocation(std::vector<QByteArray> given) : words(std::move(given)) {
    for (QByteArray& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
  }
};

class FiveProcesses {
public:
  FiveProcesses() {
    const QByteArray bin = (prefixRoot + QStringLiteral("/bin/")).toUtf8();
    add({bin + "php-config", "--version"});
    for (const char* key : {"memory_limit", "upload_max_filesize", "post_max_size"}) {
      add({bin + "php", "-r", QByteArray("echo ini_get('") + key + "');"});
    }
    add({bin + "php", "-r", "echo php_ini_scanned_files();"});
  }

  void run() const {
    for (const auto& invocation : invocations) {
      spawnAndRead(invocation->argv[0], invocation->argv.data());
    }
  }

private:
  void add(std::vector<QByteArray> words) {
    invocations.push_back(std::make_unique<Invocation>(std::move(words)));
  }

  std::vector<std::unique_ptr<Invocation>> invocations;
};

// False when the installation was not read as the prefix lays it out.
bool readInstallation() {
  const ActivePhpInstallation installation;
  const std::optional<ActivePhpInstallation::Limits> limits = installation.limits();
  benchmark::DoNotOptimize(limits);
  return !installation.hasErrorState() && installation.iniFiles().size() == 3 && limits &&
         limits->memory_limit == QStringLiteral("128MB");
}

struct Prefix {
  QTemporaryDir folder;
  bool realPhp;
};

std::vector<std::unique_ptr<Prefix>> prefixes;

// Makes the prefix the one the mapping and the floor use. Debian's PHP finds the prefix's
// php.ini and scanned folder through its environment, which the children inherit.
void usePrefix(const Prefix& prefix) {
  prefixRoot = prefix.folder.path();
  if (prefix.realPhp) {
    setenv("PHPRC", phpIniPath(prefixRoot).toUtf8().constData(), 1);
    setenv("PHP_INI_SCAN_DIR",
           (etcFolder(prefixRoot) + QStringLiteral("/conf.d")).toUtf8().constData(), 1);
  } else {
    unsetenv("PHPRC");
    unsetenv("PHP_INI_SCAN_DIR");
  }
}

std::string figureName(const Prefix& prefix, int settings) {
  return std::string(prefix.realPhp ? "debian" : "stand-ins") + "/" + std::to_string(settings);
}

// The five processes, then the reading, within each iteration, so that other load on the
// machine weighs on both alike. The argument is the number of settings in php.ini.
void readAgainstFloorInTurn(benchmark::State& state, const Prefix* prefix) {
  usePrefix(*prefix);
  const int settings = static_cast<int>(state.range(0));
  if (!writeFile(phpIniPath(prefixRoot), iniText(settings, true))) {
    state.SkipWithError("php.ini could not be written");
    return;
  }
  const ActiveCommand::Override command(std::make_shared<MappedCommand>());
  const ActiveFileSystem::Override files(std::make_shared<MappedFileSystem>());
  const FiveProcesses floor;
  PairedRatios::run(
      state, figureName(*prefix, settings), [&floor] { floor.run(); }, readInstallation);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const bool realPhp : {false, true}) {
    if (realPhp && !QFile::exists(debianPhp)) {
      std::printf("Debian's PHP (%s) is not installed: its figure is left out.\n",
                  qPrintable(debianPhp));
      continue;
    }
    auto prefix = std::make_unique<Prefix>();
    prefix->realPhp = realPhp;
    if (!prefix->folder.isValid() || !makePrefix(prefix->folder.path(), realPhp)) {
      std::printf("Skipped: no temporary prefix with executable scripts could be made.\n");
      return 0;
    }
    benchmark::RegisterBenchmark(
        realPhp ? "BM_ReadAgainstFloorInTurn/DebianPhp" : "BM_ReadAgainstFloorInTurn/StandIns",
        readAgainstFloorInTurn, prefix.get())
        ->Arg(realisticIniSettings)
        ->Arg(25)
        ->UseRealTime()
        ->MinTime(2.0)
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond);
    prefixes.push_back(std::move(prefix));
  }
  benchmark::RunSpecifiedBenchmarks();
  std::printf(
      "\nReading the active installation / its five processes spawned directly, median of "
      "the pairs:\n");
  const FigureTarget target = FigureTarget::atMost(1.10, "<= 1.10");
  for (const auto& prefix : prefixes) {
    for (const int settings : {realisticIniSettings, 25}) {
      const std::string name = figureName(*prefix, settings);
      if (PairedRatios::pairCount(name) == 0) {
        continue;
      }
      printFigure(std::string(prefix->realPhp ? "Debian's PHP 8.2" : "sh stand-ins") +
                      ", php.ini of " + std::to_string(settings) + " settings",
                  PairedRatios::median(name), target);
    }
  }
  benchmark::Shutdown();
  return 0;
}
