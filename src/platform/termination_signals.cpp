/*
 * Carries a termination signal out of the handler into Qt's event loop, where ordinary code may
 * run. handle() writes the signal number as one byte to the first socket; the notifier wakes on
 * the second, and its slot reads the byte and requests the quit. SIGTERM, for example, travels as
 * the byte 15.
 */
#include "platform/termination_signals.h"

#include "base/jobs/orderly_quit.h"
#include "base/log.h"

#include <QSocketNotifier>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends of the pipe a signal handler may write to: it can do nothing else safely.
int pipeEnds[2] = {-1, -1};

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
    Log::warning(QStringLiteral("Termination signals end Corvane at once: no pipe for them."));
    return;
  }
  notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [] {
    char signal = 0;
    if (read(pipeEnds[1], &signal, 1) == 1) {
      Log::info(QStringLiteral("Corvane was asked to quit (signal %1).").arg(int(signal)));
      OrderlyQuit::shared().request(QStringLiteral("signal %1").arg(int(signal)));
    }
  });
  // Installed last, so no signal reaches handle() before the sockets and the notifier exist.
  struct sigaction action = {};
  action.sa_handler = &TerminationSignals::handle;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigaction(signal, &action, nullptr);
  }
}

TerminationSignals::~TerminationSignals() {
  // From here on these signals have their default action again, which ends the process.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigaction(signal, &action, nullptr);
  }
}

void TerminationSignals::handle(int signal) {
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = write(pipeEnds[0], &byte, 1);
}
