// Reading the linked PHP installation against the floor of its five processes (php-config once,
// php three times for the limits, php once for the scanned ini files) started directly one
// after another with posix_spawn, their output read to the end. The executables are small sh
// scripts in a temporary prefix; the Homebrew prefix is mapped onto it by a thin layer over the
// real command runner and file system, so the processes, pipes and file reads are all real.

#include "base/process/active_command.h"
#include "base/files/active_file_system.h"
#include "base/paths.h"
#include "base/process/real_command.h"
#include "base/files/real_file_system.h"
#include "php/active_php_installation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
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

QString prefixRoot;  // the temporary folder standing in for the Homebrew prefix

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

QByteArray iniText(int lines) {
  QByteArray text = "[PHP]\n";
  for (int i = 0; i < lines; ++i) {
    text += "; a comment line as php.ini has many of\nsetting_" + QByteArray::number(i) +
            " = value" + QByteArray::number(i) + "\n";
  }
  return text + "memory_limit = 128M\nextension=calendar\nzend_extension=xdebug\n";
}

// About as many lines as the php.ini Homebrew installs (two per setting).
constexpr int realisticIniSettings = 950;

QString phpIniPath() {
  return prefixRoot + QStringLiteral("/etc/php/8.2/php.ini");
}

// A php-config and a php answering what the installation asks, plus php.ini and two scanned
// files of a realistic size.
bool makePrefix(const QString& root) {
  const QString etc = root + QStringLiteral("/etc/php/8.2");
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
  return writeExecutable(root + QStringLiteral("/bin/php-config"), "#!/bin/sh\necho 8.2.10\n") &&
         writeExecutable(root + QStringLiteral("/bin/php"), php) &&
         writeFile(phpIniPath(), iniText(realisticIniSettings)) &&
         writeFile(etc + QStringLiteral("/conf.d/10-opcache.ini"), iniText(5)) &&
         writeFile(etc + QStringLiteral("/conf.d/20-xdebug.ini"), iniText(5));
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
  benchmark::DoNotOptimize(installation.limits());
  return !installation.hasErrorState() && installation.iniFiles().size() == 3;
}

void BM_FiveProcessesFloor(benchmark::State& state) {
  const FiveProcesses floor;
  for (auto _ : state) {
    floor.run();
  }
}

void BM_ReadActiveInstallation(benchmark::State& state) {
  const ActiveCommand::Override command(std::make_shared<MappedCommand>());
  const ActiveFileSystem::Override files(std::make_shared<MappedFileSystem>());
  for (auto _ : state) {
    if (!readInstallation()) {
      state.SkipWithError("the installation was not read as expected");
      return;
    }
  }
}

// The two in turn within each iteration, so that other load on the machine weighs on both
// alike; the ratio comes from this one.
// The argument is the number of settings in php.ini.
void BM_ReadAgainstFloorInTurn(benchmark::State& state) {
  if (!writeFile(phpIniPath(), iniText(static_cast<int>(state.range(0))))) {
    state.SkipWithError("php.ini could not be written");
    return;
  }
  const ActiveCommand::Override command(std::make_shared<MappedCommand>());
  const ActiveFileSystem::Override files(std::make_shared<MappedFileSystem>());
  const FiveProcesses floor;
  using Clock = std::chrono::steady_clock;
  Clock::duration floorTime{};
  Clock::duration readTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    floor.run();
    const auto between = Clock::now();
    if (!readInstallation()) {
      state.SkipWithError("the installation was not read as expected");
      return;
    }
    readTime += Clock::now() - between;
    floorTime += between - start;
  }
  state.counters["ratio"] = std::chrono::duration<double>(readTime).count() /
                            std::chrono::duration<double>(floorTime).count();
}

BENCHMARK(BM_FiveProcessesFloor)->UseRealTime()->MinTime(1.0)->Repetitions(3);
BENCHMARK(BM_ReadActiveInstallation)->UseRealTime()->MinTime(1.0)->Repetitions(3);
BENCHMARK(BM_ReadAgainstFloorInTurn)
    ->Arg(realisticIniSettings)
    ->Arg(25)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Repetitions(5);

class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred &&
          run.counters.count("ratio") > 0) {
        ratios[run.run_name.args].push_back(run.counters.at("ratio"));
      }
    }
  }

  // The median over the repetitions of each php.ini size.
  std::map<std::string, double> medianRatios() const {
    std::map<std::string, double> medians;
    for (auto [settings, values] : ratios) {
      std::sort(values.begin(), values.end());
      medians[settings] = values[values.size() / 2];
    }
    return medians;
  }

private:
  std::map<std::string, std::vector<double>> ratios;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  QTemporaryDir root;
  prefixRoot = root.path();
  if (!root.isValid() || !makePrefix(prefixRoot)) {
    std::printf("Skipped: no temporary prefix with executable scripts could be made.\n");
    return 0;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\nReading the active installation / its five processes spawned directly "
      "(target <= 1.10):\n");
  for (const auto& [settings, ratio] : reporter.medianRatios()) {
    std::printf("  php.ini of %s settings: %.3f\n", settings.c_str(), ratio);
  }
  benchmark::Shutdown();
  return 0;
}
