// What our process layer adds on top of starting a child: a trivial command through the real
// shell against the same bash started directly, and the direct command runner against a bare
// spawn of /bin/true.

#include "base/paths.h"
#include "base/platform_dialect.h"
#include "base/process/real_command.h"
#include "base/process/real_shell.h"

#include "support/paired_ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Each benchmark times a bare child process and the same work through the process layer in turn,
// and hands both sides to PairedRatios under a name. The shell side is compared with a bash whose
// two output pipes are drained, the command side with a spawn that is only waited for. After the
// run, main looks the medians up by those same names, so the benchmarks have to finish before
// anything is printed.
extern char** environ;

namespace {

const QString trivialCommand = QStringLiteral("true");

// The floor: the shell's child started by hand, both pipes read to their end, then reaped.
void spawnAndRead(const char* path, char* const* argv) {
  int out[2];
  int err[2];
  // Close-on-exec drops the original pipe ends in the child; the copies made by dup2 on
  // descriptors 1 and 2 lack the flag and stay open.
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
  // The parent's write ends must go before the loop, or read would never see the end of the stream
  // and the loop would not finish.
  close(out[1]);
  close(err[1]);
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  char buffer[4096];
  // Both pipes are polled together, since a child blocked on a full pipe would hang a parent
  // waiting on the other. At end of stream the descriptor becomes -1, which poll skips, and the
  // loop ends once both are closed.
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

// The argument vector of bash running `command` as the real shell would, minus the login files.
class BashInvocation {
public:
  explicit BashInvocation(const QString& command)
      : shell(PlatformDialect::commandShell().toUtf8()),
        words{shell,
              "--noprofile",
              "-norc",
              "--login",
              "-c",
              (QStringLiteral("export PATH=") + Paths::binPath() + QStringLiteral(":$PATH && ") +
               command)
                  .toUtf8()} {
    // argv points into the buffers of words, so words must stay unchanged afterwards. For "true"
    // the last word is "export PATH=<binPath>:$PATH && true".
    for (QByteArray& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
  }

  void run() { spawnAndRead(shell.constData(), argv.data()); }

private:
  // Declared before words, whose initializer reads it.
  QByteArray shell;
  std::vector<QByteArray> words;
  std::vector<char*> argv;
};

void spawnTrue() {
  char path[] = "/bin/true";
  char* argv[] = {path, nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) {
    std::abort();
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

void BM_ShellAgainstBashSpawnInTurn(benchmark::State& state) {
  // Built once outside the timed calls, so the floor pays only for spawning, reading and reaping.
  BashInvocation floor(trivialCommand);
  RealShell shell(PlatformDialect::commandShell(), QString());
  PairedRatios::run(
      state, "shell", [&floor] { floor.run(); },
      [&shell] {
        benchmark::DoNotOptimize(shell.capture(trivialCommand));
        return true;
      });
}

void BM_CommandAgainstBareSpawnInTurn(benchmark::State& state) {
  RealCommand command;
  const QString path = QStringLiteral("/bin/true");
  PairedRatios::run(state, "command", spawnTrue, [&command, &path] {
    benchmark::DoNotOptimize(command.execute(path, {}, false));
    return true;
  });
}

BENCHMARK(BM_ShellAgainstBashSpawnInTurn)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandAgainstBareSpawnInTurn)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nOur process layer / the same child started by hand, median of the pairs:\n");
  const FigureTarget target = FigureTarget::atMost(1.15, "<= 1.15");
  printFigure("RealShell::capture / bash spawn floor", PairedRatios::median("shell"), target);
  printFigure("RealCommand::execute / bare posix_spawn+wait", PairedRatios::median("command"),
              target);
  benchmark::Shutdown();
  return 0;
}
