#include "base/process/child_process.h"

#include "base/log.h"
#include "base/process/process_group.h"
#include "base/process/running_children.h"
#include "base/process/utf8_stream_decoder.h"
#include "base/text/utf8_round_trip.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// The moment a time-out strikes; `noDeadline` for none.
using Deadline = Clock::time_point;
constexpr Deadline noDeadline = Deadline::max();
using std::chrono::milliseconds;
// How long output is still read once the child itself has ended.
constexpr milliseconds leftoverOutputGrace{250};

class Descriptor {
public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd = std::exchange(other.fd, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }

  int get() const { return fd; }
  bool valid() const { return fd >= 0; }
  void reset() {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  }

private:
  int fd = -1;
};

struct Pipe {
  Descriptor readEnd;
  Descriptor writeEnd;
};

// Both ends close on exec: the child gets its end only through the dup2 of the spawn, and no
// child started at the same time by another thread inherits either end.
std::optional<Pipe> makePipe() {
  int ends[2];
#if defined(__linux__)
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
#else
  // Without pipe2 the flag comes a moment later; our own children close every descriptor they
  // were not given (POSIX_SPAWN_CLOEXEC_DEFAULT), so they cannot pick one up in between.
  if (::pipe(ends) != 0) {
    return std::nullopt;
  }
  ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
#endif
  return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

// The null-terminated argument and environment arrays of the spawn, and the bytes behind them.
class SpawnStrings {
public:
  SpawnStrings(const QString& program, const QStringList& arguments,
               const std::vector<std::pair<QString, QString>>& environment) {
    argumentBytes.reserve(static_cast<size_t>(arguments.size()) + 1);
    argumentBytes.push_back(program.toUtf8());
    for (const QString& argument : arguments) {
      argumentBytes.push_back(argument.toUtf8());
    }
    for (QByteArray& bytes : argumentBytes) {
      argumentPointers.push_back(bytes.data());
    }
    argumentPointers.push_back(nullptr);
    if (!environment.empty()) {
      buildEnvironment(environment);
    }
  }

  const char* path() const { return argumentBytes.front().constData(); }
  char* const* argv() const { return argumentPointers.data(); }
  // Without extra variables the child gets this process's environment as it stands.
  char* const* envp() const {
    return environmentPointers.empty() ? environ : environmentPointers.data();
  }

private:
  void buildEnvironment(const std::vector<std::pair<QString, QString>>& environment) {
    std::vector<QByteArray> names;
    for (const auto& [name, value] : environment) {
      names.push_back(name.toUtf8() + '=');
      environmentBytes.push_back(names.back() + value.toUtf8());
    }
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      const QByteArrayView inherited(*entry);
      const bool replaced = std::any_of(names.begin(), names.end(), [&](const QByteArray& name) {
        return inherited.startsWith(name);
      });
      if (!replaced) {
        environmentPointers.push_back(*entry);
      }
    }
    for (QByteArray& bytes : environmentBytes) {
      environmentPointers.push_back(bytes.data());
    }
    environmentPointers.push_back(nullptr);
  }

  std::vector<QByteArray> argumentBytes;
  std::vector<char*> argumentPointers;
  std::vector<QByteArray> environmentBytes;
  std::vector<char*> environmentPointers;
};

// Starts the child in a session of its own with standard input from /dev/null, standard output
// on `out` and standard error on `err` (or this process's own when `err` is null). Returns the
// child's pid, or the error number as a negative value.
pid_t spawn(const SpawnStrings& strings, int out, const int* err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  if (err != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, *err, STDERR_FILENO);
  }
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  // Descriptors this process inherited without close-on-exec stay out of the child as well.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#if defined(POSIX_SPAWN_CLOEXEC_DEFAULT)
  flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif
  posix_spawnattr_setflags(&attributes, flags);
  // A worker thread's blocked signals and an ignored SIGPIPE would otherwise pass to the child.
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);

  pid_t pid = -1;
  const int error =
      posix_spawn(&pid, strings.path(), &actions, &attributes, strings.argv(), strings.envp());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -error;
}

void pause(milliseconds& step) {
  std::this_thread::sleep_for(step);
  step = std::min(step * 2, milliseconds(10));
}

// Owns the running child: whatever happens, it is reaped before this goes away.
class Child {
public:
  explicit Child(pid_t pid) : pid(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (!reaped) {  // only when a chunk handler threw
      ProcessGroup::sendSignal(pid, SIGKILL);
      reapBlocking();
    }
  }

  // Waits for the child's end until the deadline; false when the deadline came first.
  bool waitUntil(Deadline deadline) {
    if (deadline == noDeadline) {
      reapBlocking();
      return true;
    }
    milliseconds step(1);
    while (!tryReap()) {
      if (Clock::now() >= deadline) {
        return false;
      }
      pause(step);
    }
    return true;
  }

  // SIGTERM to the whole group, SIGKILL after the grace period, and back only once no member
  // runs any more. Members that ended but that nobody reaps (orphans under an init that does not
  // reap) no longer run, so they do not hold this up.
  void stopGroup(milliseconds grace) {
    ProcessGroup::sendSignal(pid, SIGTERM);
    if (waitForGroupEnd(Clock::now() + grace)) {
      return;
    }
    ProcessGroup::sendSignal(pid, SIGKILL);
    if (!waitForGroupEnd(Clock::now() + grace)) {
      Log::warning(QStringLiteral("Processes of group %1 still run after SIGKILL.").arg(pid));
    }
    reapBlocking();
  }

  // Whether the child has ended (it is reaped by the asking).
  bool hasEnded() { return tryReap(); }

  FinishedProcess finished() const {
    FinishedProcess process;
    process.launched = true;
    if (!statusKnown) {
      return process;
    }
    if (WIFEXITED(status)) {
      process.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      process.terminationSignal = WTERMSIG(status);
    }
    return process;
  }

private:
  bool tryReap() {
    if (!reaped) {
      pid_t answer;
      do {
        answer = ::waitpid(pid, &status, WNOHANG);
      } while (answer < 0 && errno == EINTR);
      reaped = answer == pid || (answer < 0 && errno == ECHILD);
      statusKnown = answer == pid;
    }
    return reaped;
  }

  void reapBlocking() {
    while (!reaped) {
      const pid_t answer = ::waitpid(pid, &status, 0);
      reaped = answer == pid || (answer < 0 && errno != EINTR);
      statusKnown = answer == pid;
    }
  }

  bool waitForGroupEnd(Clock::time_point deadline) {
    milliseconds step(1);
    for (;;) {
      if (tryReap() && !ProcessGroup::hasLiveMembers(pid)) {
        return true;
      }
      if (Clock::now() >= deadline) {
        return false;
      }
      pause(step);
    }
  }

  pid_t pid;
  bool reaped = false;
  bool statusKnown = false;  // false when someone else reaped the child first
  int status = 0;
};

struct OutputStream {
  ShellStream kind;
  Descriptor fd;
  QString* text;
  Utf8StreamDecoder decoder;
};

// Why a read of the child's output stopped.
enum class ReadStop { streamsEnded, deadlinePassed, childEnded };

class OutputReader {
public:
  explicit OutputReader(const ChildProcess::ChunkHandler& handler) : handler(handler) {}

  // Reads every open stream until all have ended or the deadline has come. With a `watched`
  // child, also stops once that child has ended: a process it left behind may hold the streams
  // open for far longer than the command itself ran.
  ReadStop read(std::array<OutputStream*, 2> streams, Deadline deadline, Child* watched) {
    milliseconds checkStep(1);
    Clock::time_point nextCheck = Clock::now() + checkStep;
    for (;;) {
      std::array<pollfd, 2> polled{};
      std::array<OutputStream*, 2> owners{};
      nfds_t count = 0;
      for (OutputStream* stream : streams) {
        if (stream != nullptr && stream->fd.valid()) {
          polled[count] = pollfd{stream->fd.get(), POLLIN, 0};
          owners[count++] = stream;
        }
      }
      if (count == 0) {
        return ReadStop::streamsEnded;
      }
      const Clock::time_point now = Clock::now();
      if (watched != nullptr && now >= nextCheck) {
        if (watched->hasEnded()) {
          return ReadStop::childEnded;
        }
        checkStep = std::min(checkStep * 2, childCheckLimit);
        nextCheck = now + checkStep;
      }
      const Deadline wakeUp = watched != nullptr ? std::min(deadline, nextCheck) : deadline;
      int wait = -1;
      if (wakeUp != noDeadline) {
        if (deadline != noDeadline && now >= deadline) {
          return ReadStop::deadlinePassed;
        }
        const auto left = std::chrono::ceil<milliseconds>(wakeUp - now).count();
        wait = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
      }
      const int ready = ::poll(polled.data(), count, wait);
      if (ready < 0 && errno != EINTR) {
        Log::warning(QStringLiteral("Could not wait for the output of a command."));
        return ReadStop::streamsEnded;
      }
      for (nfds_t index = 0; ready > 0 && index < count; ++index) {
        if (polled[index].revents != 0) {
          readOnce(*owners[index]);
        }
      }
    }
  }

  // Hands on the bytes of a character cut short on every stream that is given up unfinished.
  void finishOpen(std::array<OutputStream*, 2> streams) {
    for (OutputStream* stream : streams) {
      if (stream != nullptr && stream->fd.valid()) {
        deliver(*stream, stream->decoder.finish());
        stream->fd.reset();
      }
    }
  }

private:
  void readOnce(OutputStream& stream) {
    const ssize_t size = ::read(stream.fd.get(), buffer.get(), bufferSize);
    if (size > 0) {
      deliver(stream, stream.decoder.decode(QByteArrayView(buffer.get(), size)));
      return;
    }
    if (size < 0 && (errno == EINTR || errno == EAGAIN)) {
      return;
    }
    deliver(stream, stream.decoder.finish());
    stream.fd.reset();
  }

  void deliver(OutputStream& stream, const QString& chunk) {
    if (chunk.isEmpty()) {
      return;
    }
    stream.text->append(chunk);
    if (handler) {
      handler(chunk, stream.kind);
    }
  }

  // How often, at most, a child that is still read from is asked whether it has ended.
  static constexpr milliseconds childCheckLimit{20};
  const ChildProcess::ChunkHandler& handler;
  // A pipe's whole capacity in one read; left uninitialised, as read() fills what it returns.
  static constexpr size_t bufferSize = 64 * 1024;
  std::unique_ptr<char[]> buffer{new char[bufferSize]};
};

// After a child has ended, what still holds its output: members of its own group are ours and
// are stopped as at a time-out; a process that moved to a session of its own is not ours to wait
// for or to end.
void releaseLeftovers(Child& child, pid_t group, const QString& program, milliseconds killGrace) {
  if (ProcessGroup::hasLiveMembers(group)) {
    Log::performance(QStringLiteral("%1 ended, but processes of its group still hold its output; "
                                    "they are stopped.")
                         .arg(program));
    child.stopGroup(killGrace);
    return;
  }
  Log::performance(QStringLiteral("%1 ended, but a process that left its session still holds its "
                                  "output; it is not waited for.")
                       .arg(program));
}

// How the log names a child: the command line a shell was given, or the program and arguments.
QString commandText(const QString& program, const QStringList& arguments) {
  const qsizetype script = arguments.indexOf(QStringLiteral("-c"));
  if (script >= 0 && script + 1 < arguments.size()) {
    return arguments[script + 1];
  }
  return (QStringList{program} + arguments).join(QLatin1Char(' '));
}

// Whether the program, every argument and every extra variable reach the child as they are.
bool survivesTheSpawn(const QString& program, const QStringList& arguments,
                      const std::vector<std::pair<QString, QString>>& environment) {
  if (!survivesUtf8(program)) {
    return false;
  }
  for (const QString& argument : arguments) {
    if (!survivesUtf8(argument)) {
      return false;
    }
  }
  return std::all_of(environment.begin(), environment.end(), [](const auto& entry) {
    return survivesUtf8(entry.first) && survivesUtf8(entry.second);
  });
}

}  // namespace

ChildProcess::ChildProcess(QString executable, QStringList arguments)
    : program(std::move(executable)), argumentList(std::move(arguments)) {
}

void ChildProcess::setEnvironmentVariable(const QString& name, const QString& value) {
  const auto existing = std::find_if(environment.begin(), environment.end(),
                                     [&](const auto& entry) { return entry.first == name; });
  if (existing != environment.end()) {
    existing->second = value;
  } else {
    environment.emplace_back(name, value);
  }
}

ChildProcessResult ChildProcess::run() const {
  ChildProcessResult result;
  if (!survivesTheSpawn(program, argumentList, environment)) {
    Log::error(QStringLiteral("Refused to run %1: its command line holds a character that has no "
                              "UTF-8 form, and another command would have run in its place.")
                   .arg(afterUtf8(program)));
    return result;
  }
  const bool pipedErrors = errorOutput == ErrorOutput::piped;
  std::optional<Pipe> outPipe = makePipe();
  std::optional<Pipe> errPipe = pipedErrors ? makePipe() : std::optional<Pipe>(Pipe{});
  if (!outPipe || !errPipe) {
    Log::warning(QStringLiteral("Could not start %1: %2").arg(program, qt_error_string(errno)));
    return result;
  }

  const SpawnStrings strings(program, argumentList, environment);
  const int errWriteEnd = errPipe->writeEnd.get();
  const pid_t pid = spawn(strings, outPipe->writeEnd.get(), pipedErrors ? &errWriteEnd : nullptr);
  outPipe->writeEnd.reset();
  errPipe->writeEnd.reset();
  if (pid < 0) {
    Log::warning(QStringLiteral("Could not start %1: %2").arg(program, qt_error_string(-pid)));
    return result;
  }

  Child child(pid);
  const RunningChildren::Entry running(pid, commandText(program, argumentList));
  const Deadline deadline = timeout ? Clock::now() + *timeout : noDeadline;
  OutputStream out{ShellStream::stdOut, std::move(outPipe->readEnd), &result.out, {}};
  OutputStream err{ShellStream::stdErr, std::move(errPipe->readEnd), &result.err, {}};
  const std::array<OutputStream*, 2> streams{&out, &err};
  OutputReader reader(onChunk);
  switch (reader.read(streams, deadline, &child)) {
    case ReadStop::streamsEnded:
      result.timedOut = !child.waitUntil(deadline);
      break;
    case ReadStop::deadlinePassed:
      result.timedOut = true;
      break;
    case ReadStop::childEnded:
      if (reader.read(streams, Clock::now() + leftoverOutputGrace, nullptr) !=
          ReadStop::streamsEnded) {
        reader.finishOpen(streams);
        releaseLeftovers(child, pid, program, killGrace);
      }
      break;
  }
  if (result.timedOut) {
    child.stopGroup(killGrace);
  }
  result.process = child.finished();
  return result;
}
