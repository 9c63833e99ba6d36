#include "app/instance/instance_listener.h"

#include "app/instance/url_batch_message.h"
#include "base/files/user_id.h"
#include "base/log.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#include <cerrno>

namespace {

// The user a connected peer runs as, or nothing when the system does not say.
std::optional<uid_t> peerUser(int socket) {
#if defined(SO_PEERCRED)
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
    return std::nullopt;
  }
  return credentials.uid;
#else
  uid_t user = 0;
  gid_t group = 0;
  if (getpeereid(socket, &user, &group) != 0) {
    return std::nullopt;
  }
  return user;
#endif
}

}  // namespace

// One connected peer: its socket, what it sent so far and its deadline. A child of the listener,
// deleted later, since it ends inside the signals of its own notifier or timer.
class InstanceListener::Peer : public QObject {
public:
  Peer(int socket, QObject* parent)
      : QObject(parent), socket(socket), notifier(socket, QSocketNotifier::Read, this) {}

  int socket;
  QByteArray received;
  QSocketNotifier notifier;
  QTimer deadline{this};
};

InstanceListener::InstanceListener(int listeningSocket, BatchHandler handler,
                                   std::chrono::milliseconds peerTimeout)
    : listeningSocket(listeningSocket), handler(std::move(handler)), peerTimeout(peerTimeout) {
  auto* notifier = new QSocketNotifier(listeningSocket, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, &InstanceListener::acceptPeers);
}

InstanceListener::~InstanceListener() {
  for (const auto& entry : peers) {
    ::close(entry.first);
  }
}

void InstanceListener::acceptPeers() {
  while (true) {
    const int socket = accept4(listeningSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (socket < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;  // no one else waiting (or a peer that gave up before it was taken)
    }
    const auto user = peerUser(socket);
    if (!user || *user != UserId::current()) {
      Log::warning(QStringLiteral("Refused a connection to the instance socket from user %1.")
                       .arg(user ? QString::number(*user) : QStringLiteral("unknown")));
      ::close(socket);
      continue;
    }
    auto* peer = new Peer(socket, this);
    peers.emplace(socket, peer);
    connect(&peer->notifier, &QSocketNotifier::activated, this, [this, peer] { read(peer); });
    peer->deadline.setSingleShot(true);
    connect(&peer->deadline, &QTimer::timeout, this,
            [this, peer] { drop(peer, QStringLiteral("it did not end its message in time")); });
    peer->deadline.start(peerTimeout);
  }
}

void InstanceListener::read(Peer* peer) {
  char buffer[8192];
  while (true) {
    const ssize_t count = ::read(peer->socket, buffer, sizeof buffer);
    if (count > 0) {
      peer->received.append(buffer, count);
      if (peer->received.size() > UrlBatchMessage::maximumSize) {
        drop(peer, QStringLiteral("its message is over 64 KiB"));
        return;
      }
    } else if (count == 0) {
      finish(peer);
      return;
    } else if (errno != EINTR) {
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        drop(peer, QStringLiteral("reading failed"));
      }
      return;
    }
  }
}

void InstanceListener::finish(Peer* peer) {
  const auto urls = UrlBatchMessage::decode(peer->received);
  if (!urls) {
    drop(peer, QStringLiteral("its message is not a list of URLs"));
    return;
  }
  // The answer is a few bytes into an empty socket buffer: it never blocks.
  ::send(peer->socket, UrlBatchMessage::acknowledgement,
         sizeof UrlBatchMessage::acknowledgement - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  close(peer);
  const BatchHandler deliver = handler;  // the handler may end this listener
  deliver(*urls);
}

void InstanceListener::drop(Peer* peer, const QString& why) {
  Log::warning(QStringLiteral("Dropped a message on the instance socket: ") + why +
               QLatin1Char('.'));
  close(peer);
}

void InstanceListener::close(Peer* peer) {
  peer->notifier.setEnabled(false);
  peer->deadline.stop();
  peers.erase(peer->socket);
  ::close(peer->socket);
  peer->deleteLater();
}
