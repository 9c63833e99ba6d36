#pragma once

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>

// Serves the running instance's socket: accepts a peer only when it runs as our own user, reads
// its one message (the peer ends it by closing its side) and hands each well-formed batch to the
// handler. A message over 64 KiB, a malformed one or one not ended in time is dropped with a log
// line, and the listener goes on serving. Runs on the main thread, never waiting for a peer.
class InstanceListener : public QObject {
  Q_OBJECT

public:
  using BatchHandler = std::function<void(const QStringList& urls)>;

  // `listeningSocket` is bound and listening, non-blocking; it stays its owner's.
  InstanceListener(int listeningSocket, BatchHandler handler,
                   std::chrono::milliseconds peerTimeout);
  ~InstanceListener() override;

private:
  class Peer;

  void acceptPeers();
  void read(Peer* peer);
  void finish(Peer* peer);
  void drop(Peer* peer, const QString& why);
  void close(Peer* peer);

  int listeningSocket;
  BatchHandler handler;
  std::chrono::milliseconds peerTimeout;
  std::map<int, Peer*> peers;
};
