#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class InstanceListener;
class QDeadlineTimer;
struct sockaddr_un;

// One running instance per user. The first start holds a lock for its lifetime and listens on a
// local socket in a private folder; a later start hands its URL arguments to it over that socket
// and ends. A socket left by an instance that crashed is replaced, and the lock makes sure two
// starts at once never both become the running instance.
class SingleInstance {
public:
  enum class Role {
    primary,       // this process is the running instance: call listen()
    delivered,     // the running instance took the batch: end with status 0
    notDelivered,  // a running instance exists but did not take the batch (logged)
    unavailable,   // no private folder for the socket (logged): the start must end
  };

  // The folder holding the socket and the lock: "corvane" under $XDG_RUNTIME_DIR when that is a
  // real folder of this user with mode 0700, or else ~/.cache/corvane; created with mode 0700
  // when missing.
  explicit SingleInstance(QString folder = defaultFolder());
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  static QString defaultFolder();
  // A real folder (not a link) owned by this user, with mode 0700.
  static bool isPrivateFolder(const QString& path);
  // The arguments that are URLs of our scheme (they begin with "corvane:"), in their order.
  static QStringList urlsIn(const QStringList& arguments);

  // Becomes the running instance, or delivers `urls` to the one that runs. Blocks for at most a
  // few seconds while it waits for a running instance to answer; needs no event loop.
  Role claim(const QStringList& urls);

  // Only after claim() gave primary, on the main thread with the application object made:
  // serves later starts, handing each of their batches to `handler` on the main thread.
  void listen(std::function<void(const QStringList&)> handler,
              std::chrono::milliseconds peerTimeout = std::chrono::seconds(5));

  // Once the running instance has begun to quit: a later start no longer reaches it, waits for
  // the lock instead and becomes the next instance (or reports that it could not reach one),
  // rather than have its batch acknowledged and then dropped. A batch being read is dropped
  // unacknowledged. The lock is held until destruction. Main thread.
  void stopListening();

  QString socketPath() const;

private:
  Role claimInFolder(const QStringList& urls);
  int preparedFolder() const;
  bool becomePrimary(const sockaddr_un& address);
  static bool deliver(int socket, const QByteArray& message, const QDeadlineTimer& deadline);

  QString folder;
  int lockFile = -1;
  int listeningSocket = -1;
  std::unique_ptr<InstanceListener> listener;
};
