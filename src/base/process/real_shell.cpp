/*
 * Turns command lines into login-shell children and runs each to its end on the calling thread.
 * capture and attach first refuse a command that fails the home check, then let buildProcess copy
 * the launch path and the exports into a ChildProcess under the mutex. The lock is released before
 * the child runs, so a setter called meanwhile is not held up and takes effect with the next
 * command built. The login shell probe is static and uses none of that state.
 */
#include "base/process/real_shell.h"

#include "base/files/undecodable_home.h"
#include "base/files/user_id.h"
#include "base/log.h"
#include "base/paths.h"

#include <QFileInfo>
#include <QStringList>

#include <thread>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;

constexpr milliseconds slowModePause{3000};
constexpr milliseconds probeTimeout{10000};

// The negated test also catches NaN, which fails every comparison. The cap of 1e9 seconds keeps
// the result at 1e12 ms, well inside the range of milliseconds, and rounding up keeps a tiny
// positive timeout above zero: 0.0004 s gives 1 ms, not 0.
milliseconds timeoutFromSeconds(double seconds) {
  if (!(seconds > 0)) {
    return milliseconds(0);
  }
  const double limited = std::min(seconds, 1e9);
  return std::chrono::ceil<milliseconds>(std::chrono::duration<double>(limited));
}

// zsh where there is one (every Mac), otherwise the user's own login shell.
QString loginShellForProbe() {
  const QString zsh = QStringLiteral("/bin/zsh");
  if (QFileInfo(zsh).isExecutable()) {
    return zsh;
  }
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // A return of 0 with a null found means that the user has no entry. pw_shell points into buffer,
  // so it is converted while buffer still exists.
  if (getpwuid_r(UserId::current(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_shell != nullptr && found->pw_shell[0] != '\0') {
    return QString::fromLocal8Bit(found->pw_shell);
  }
  return QStringLiteral("/bin/sh");
}

// A command line that names the home folder by its decoded form, when HOME's bytes do not decode,
// would act on a sibling folder (the shell's own "~" still is the real one): it is not run.
bool refusedForItsHome(const QString& command) {
  if (!UndecodableHome::appearsIn(command)) {
    return false;
  }
  Log::warning(QStringLiteral("Not run, as it names the home folder by a name that is not its "
                              "own: ") +
               command);
  return true;
}

}  // namespace

RealShell::RealShell(QString launchPath, QString PATH)
    : launchPathValue(std::move(launchPath)),
      pathValue(std::move(PATH)),
      slowModeSleep([](milliseconds pause) { std::this_thread::sleep_for(pause); }) {
}

QString RealShell::launchPath() const {
  const std::lock_guard lock(mutex);
  return launchPathValue;
}

void RealShell::setLaunchPath(const QString& path) {
  const std::lock_guard lock(mutex);
  launchPathValue = path;
}

QString RealShell::PATH() const {
  const std::lock_guard lock(mutex);
  return pathValue;
}

void RealShell::setPATH(const QString& path) {
  const std::lock_guard lock(mutex);
  pathValue = path;
}

QString RealShell::exports() const {
  const std::lock_guard lock(mutex);
  return exportsValue;
}

void RealShell::setExports(const QString& statements) {
  const std::lock_guard lock(mutex);
  exportsValue = statements;
}

void RealShell::setSlowModeSleep(Sleep sleep) {
  const std::lock_guard lock(mutex);
  slowModeSleep = std::move(sleep);
}

ChildProcess RealShell::buildProcess(const QString& command) const {
  const std::lock_guard lock(mutex);
  // The order counts: the exports are evaluated after PATH is extended, so one that mentions $PATH
  // sees the bin folder in front. With exports set, the text reads: export PATH=BIN:$PATH && eval
  // "$CORVANE_USER_EXPORTS" && COMMAND.
  QString text = QStringLiteral("export PATH=") + Paths::binPath() + QStringLiteral(":$PATH && ");
  if (!exportsValue.isEmpty()) {
    text += QStringLiteral("eval \"$") + QLatin1String(exportsVariable) + QStringLiteral("\" && ");
  }
  text += command;
  ChildProcess child(launchPathValue, {QStringLiteral("--noprofile"), QStringLiteral("-norc"),
                                       QStringLiteral("--login"), QStringLiteral("-c"), text});
  if (!exportsValue.isEmpty()) {
    child.setEnvironmentVariable(QLatin1String(exportsVariable), exportsValue);
  }
  return child;
}

void RealShell::pauseWhenSlow(const QString& command) const {
  if (!qEnvironmentVariableIsSet("SLOW_SHELL_MODE")) {
    return;
  }
  Log::info(QStringLiteral("[SLOW SHELL] ") + command);
  // Copied out so that the wait runs without the mutex; otherwise setters and buildProcess would
  // block for the whole pause.
  Sleep sleep;
  {
    const std::lock_guard lock(mutex);
    sleep = slowModeSleep;
  }
  sleep(slowModePause);
}

ShellOutput RealShell::capture(const QString& command) {
  if (refusedForItsHome(command)) {
    return {};
  }
  // Built before the pause, so exports changed during the pause do not reach this command.
  const ChildProcess child = buildProcess(command);
  pauseWhenSlow(command);
  ChildProcessResult result = child.run();
  return ShellOutput{std::move(result.out), std::move(result.err)};
}

void RealShell::runQuietly(const QString& command) {
  capture(command);
}

AttachedOutput RealShell::attach(const QString& command, const OutputHandler& didReceiveOutput,
                                 double withTimeout) {
  if (refusedForItsHome(command)) {
    // The default result has launched false, so succeeded() is false for a refused command.
    return {};
  }
  ChildProcess child = buildProcess(command);
  child.setChunkHandler(didReceiveOutput);
  child.setTimeout(timeoutFromSeconds(withTimeout));
  ChildProcessResult result = child.run();
  if (result.timedOut) {
    throw ShellError(ShellError::timedOut);
  }
  // Callers that see any error text take the command as failed and want only that text.
  AttachedOutput attached{result.process, {}};
  // A command that writes "ok" to standard output and "note" to standard error yields err "note"
  // and an empty out.
  if (!result.err.isEmpty()) {
    attached.output.err = std::move(result.err);
  } else {
    attached.output.out = std::move(result.out);
  }
  return attached;
}

QString RealShell::probeLoginShellPath() {
  // $PATH is passed unexpanded, for the probed shell to fill in after its start-up files have run;
  // those can hang, hence the time limit.
  ChildProcess probe(loginShellForProbe(), {QStringLiteral("--login"), QStringLiteral("-ilc"),
                                            QStringLiteral("echo $PATH")});
  probe.setTimeout(probeTimeout);
  ChildProcessResult result = probe.run();
  if (result.timedOut) {
    Log::warning(QStringLiteral("The login shell did not tell its PATH in time."));
    return {};
  }
  return std::move(result.out);
}
