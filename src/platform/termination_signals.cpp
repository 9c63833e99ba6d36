#include "platform/termination_signals.h"

#include "base/jobs/orderly_quit.h"
#include "base/log.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends of the pipe a signal handler may write to: it can do nothing else safely. Both
// stay open until the process ends, so a handler never writes to a descriptor reused for a file.
int pipeEnds[2] = {-1, -1};

constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};

void setDisposition(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : handledSignals) {
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void TerminationSignals::installHandlers() {
  if (pipeEnds[0] >= 0) {
    return;
  }
  // Non-blocking on both ends: a burst that fills the pipe loses only bytes that say the same as
  // those already in it, instead of blocking every thread in the handler for good.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
    pipeEnds[0] = pipeEnds[1] = -1;
    return;
  }
  setDisposition(&TerminationSignals::handle);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  installHandlers();
  if (pipeEnds[1] < 0) {
    Log::warning(QStringLiteral("Termination signals end Corvane at once: no pipe for them."));
    return;
  }
  notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals() {
  setDisposition(SIG_IGN);
}

// Everything written so far is read at once; a burst of signals is one request and one line.
void TerminationSignals::readPending() {
  std::array<char, 256> bytes{};
  int first = 0;
  qint64 count = 0;
  for (;;) {
    const ssize_t got = read(pipeEnds[1], bytes.data(), bytes.size());
    if (got <= 0) {
      break;
    }
    if (first == 0) {
      first = bytes[0];
    }
    count += got;
  }
  if (count == 0) {
    return;
  }
  Log::info(count == 1 ? QStringLiteral("Corvane was asked to quit (signal %1).").arg(first)
                       : QStringLiteral("Corvane was asked to quit (signal %1, %2 signals).")
                             .arg(first)
                             .arg(count));
  OrderlyQuit::shared().request(QStringLiteral("signal %1").arg(first));
}

void TerminationSignals::handle(int signal) {
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = write(pipeEnds[0], &byte, 1);
  errno = saved;
}
