// What our process layer adds on top of starting a child: a trivial command through the real
// shell against the same bash started directly, and the direct command runner against a bare
// spawn of /bin/true.

#include "base/paths.h"
#include "base/platform_dialect.h"
#include "base/process/real_command.h"
#include "base/process/real_shell.h"

#include "support/median_time_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const QString trivialCommand = QStringLiteral("true");

// The floor: the shell's child started by hand, both pipes read to their end, then reaped.
void spawnAndRead(const char* path, char* const* argv) {
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    std::abort();
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, path, &actions, nullptr, argv, environ) != 0) {
    std::abort();
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  char buffer[4096];
  for (int open = 2; open > 0;) {
    poll(streams, 2, -1);
    for (pollfd& stream : streams) {
      if (stream.fd >= 0 && stream.revents != 0 && read(stream.fd, buffer, sizeof buffer) <= 0) {
        close(stream.fd);
        stream.fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

void BM_BashSpawnFloor(benchmark::State& state) {
  const QByteArray shell = PlatformDialect::commandShell().toUtf8();
  QByteArray text = (QStringLiteral("export PATH=") + Paths::binPath() +
                     QStringLiteral(":$PATH && ") + trivialCommand)
                        .toUtf8();
  std::vector<QByteArray> words = {shell, "--noprofile", "-norc", "--login", "-c", text};
  std::vector<char*> argv;
  for (QByteArray& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  for (auto _ : state) {
    spawnAndRead(shell.constData(), argv.data());
  }
}

void BM_RealShellCapture(benchmark::State& state) {
  RealShell shell(PlatformDialect::commandShell(), QString());
  for (auto _ : state) {
    benchmark::DoNotOptimize(shell.capture(trivialCommand));
  }
}

void BM_BareSpawnTrue(benchmark::State& state) {
  char path[] = "/bin/true";
  char* argv[] = {path, nullptr};
  for (auto _ : state) {
    pid_t pid = -1;
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) {
      std::abort();
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

void BM_RealCommandTrue(benchmark::State& state) {
  RealCommand command;
  const QString path = QStringLiteral("/bin/true");
  for (auto _ : state) {
    benchmark::DoNotOptimize(command.execute(path, {}, false));
  }
}

// Pairs run next to each other so that a busy machine weighs on both sides alike.
BENCHMARK(BM_BashSpawnFloor)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_RealShellCapture)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_BareSpawnTrue)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_RealCommandTrue)->UseRealTime()->MinTime(1.0)->Repetitions(5);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double shellRatio =
      reporter.median("BM_RealShellCapture") / reporter.median("BM_BashSpawnFloor");
  const double commandRatio =
      reporter.median("BM_RealCommandTrue") / reporter.median("BM_BareSpawnTrue");
  std::printf("\nRealShell::capture / bash spawn floor:        %.3f (target <= 1.15)\n",
              shellRatio);
  std::printf("RealCommand::execute / bare posix_spawn+wait: %.3f (target <= 1.15)\n",
              commandRatio);
  benchmark::Shutdown();
  return 0;
}
