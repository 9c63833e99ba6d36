#include "app/instance/single_instance.h"

#include "app/instance/instance_listener.h"
#include "app/instance/url_batch_message.h"
#include "base/files/guarded_folder.h"
#include "base/files/user_id.h"
#include "base/log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

constexpr auto answerLimit = std::chrono::seconds(5);

std::optional<sockaddr_un> socketAddress(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
    return std::nullopt;
  }
  std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
  return address;
}

// Sends all of `bytes` on a blocking socket, without a signal when the peer went away.
bool sendAll(int socket, const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t count = ::send(socket, bytes.constData() + sent,
                                 static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    sent += count;
  }
  return true;
}

// What the peer answers until it closes, or until the deadline.
QByteArray answerOf(int socket, const QDeadlineTimer& deadline) {
  QByteArray answer;
  char buffer[64];
  while (answer.size() < 64) {
    pollfd waiting{socket, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(deadline.remainingTime()));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      break;
    }
    const ssize_t count = ::read(socket, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    answer.append(buffer, count);
  }
  return answer;
}

// A socket connected to `address`; -1 with errno set when there is none.
int connectedSocket(const sockaddr_un& address) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) {
    return -1;
  }
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(socket);
    errno = error;
    return -1;
  }
  return socket;
}

}  // namespace

SingleInstance::SingleInstance(QString folder) : folder(std::move(folder)) {
}

SingleInstance::~SingleInstance() {
  stopListening();
  if (lockFile >= 0) {
    ::close(lockFile);  // releases the lock, last: a start that waits for it becomes the next
  }
}

void SingleInstance::stopListening() {
  listener.reset();
  if (listeningSocket >= 0) {
    ::close(listeningSocket);
    listeningSocket = -1;
    ::unlink(QFile::encodeName(socketPath()).constData());
  }
}

QString SingleInstance::defaultFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (isPrivateFolder(runtime)) {
    return runtime + QStringLiteral("/corvane");
  }
  // Not /tmp: another user could make that name first. The home folder is ours alone.
  const QString fallback = QDir::homePath() + QStringLiteral("/.cache/corvane");
  if (!runtime.isEmpty()) {
    Log::warning(QStringLiteral("XDG_RUNTIME_DIR (%1) is not a folder of this user alone; the "
                                "instance socket is kept in %2.")
                     .arg(runtime, fallback));
  }
  return fallback;
}

bool SingleInstance::isPrivateFolder(const QString& path) {
  struct stat status {};
  return path.startsWith(QLatin1Char('/')) &&
         ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == UserId::current() && (status.st_mode & 07777) == 0700;
}

QStringList SingleInstance::urlsIn(const QStringList& arguments) {
  QStringList urls;
  for (const QString& each : arguments) {
    if (each.startsWith(QStringLiteral("corvane:"))) {
      urls << each;
    }
  }
  return urls;
}

QString SingleInstance::socketPath() const {
  return folder + QStringLiteral("/instance.socket");
}

SingleInstance::Role SingleInstance::claim(const QStringList& urls) {
  const Role role = claimInFolder(urls);
  if (role == Role::unavailable) {
    // Without it a later start could not reach this one and would run as a second instance.
    Log::error(QStringLiteral("Corvane does not start without a private folder for its instance "
                              "socket (%1).")
                   .arg(folder));
  }
  return role;
}

SingleInstance::Role SingleInstance::claimInFolder(const QStringList& urls) {
  const int folderDescriptor = preparedFolder();
  if (folderDescriptor < 0) {
    return Role::unavailable;
  }
  lockFile =
      ::openat(folderDescriptor, "instance.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  ::close(folderDescriptor);
  if (lockFile < 0) {
    Log::error(QStringLiteral("Could not open the instance lock in %1: %2")
                   .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    return Role::unavailable;
  }
  const QByteArray message = UrlBatchMessage::encode(urls);
  const auto address = socketAddress(socketPath());
  if (!address) {
    Log::error(QStringLiteral("The instance socket path %1 is too long.").arg(socketPath()));
    return Role::unavailable;
  }
  // The lock holder is the running instance. It may not listen yet, having just started, or not
  // any more, while it ends: then the lock is tried again, until one of the two answers.
  const QDeadlineTimer deadline(answerLimit);
  while (true) {
    if (::flock(lockFile, LOCK_EX | LOCK_NB) == 0) {
      return becomePrimary(*address) ? Role::primary : Role::unavailable;
    }
    const int socket = connectedSocket(*address);
    if (socket >= 0) {
      ::close(lockFile);
      lockFile = -1;
      return deliver(socket, message, deadline) ? Role::delivered : Role::notDelivered;
    }
    const bool notListening = errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN;
    if (!notListening || deadline.hasExpired()) {
      Log::error(QStringLiteral("Corvane is running, but could not be reached."));
      ::close(lockFile);
      lockFile = -1;
      return Role::notDelivered;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The folder must be ours alone: a real folder (not a link), owned by us, closed to others, and
// every folder on the way there ours or root's and closed to others (see GuardedFolder). Anyone
// else who could write in one of them could move the instance folder aside, and every later start
// would then become a running instance of its own. Its parent is made as well when missing (a home
// without ~/.cache), closed to others as the folder is. It is worked on by descriptor from the
// checked parent on, so a link swapped in meanwhile is never followed; the socket is still reached
// by its path, which leads nowhere else while every folder on the way is sound. The descriptor of
// the folder, or -1 when it is none of ours.
int SingleInstance::preparedFolder() const {
  QString fault;
  const auto parent = GuardedFolder::open(QFileInfo(folder).path(), true, fault);
  if (!parent) {
    Log::error(
        QStringLiteral("The instance folder %1 cannot be made safely: %2.").arg(folder, fault));
    return -1;
  }
  const QByteArray name = QFile::encodeName(QFileInfo(folder).fileName());
  if (::mkdirat(parent->descriptor(), name.constData(), 0700) != 0 && errno != EEXIST) {
    Log::error(QStringLiteral("Could not make the instance folder %1: %2")
                   .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    return -1;
  }
  const int descriptor = ::openat(parent->descriptor(), name.constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat status {};
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || status.st_uid != UserId::current() ||
      (status.st_mode & 077) != 0) {
    if (descriptor >= 0) {
      ::close(descriptor);
    }
    Log::error(
        QStringLiteral("The instance folder %1 is not a private folder of this user.").arg(folder));
    return -1;
  }
  return descriptor;
}

bool SingleInstance::becomePrimary(const sockaddr_un& socketAddress) {
  const sockaddr_un* address = &socketAddress;
  // We hold the lock, so a socket still there was left by an instance that ended without
  // removing it.
  if (::unlink(address->sun_path) == 0) {
    Log::info(QStringLiteral("Replaced the instance socket a previous instance left behind."));
  }
  listeningSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listeningSocket < 0 ||
      ::bind(listeningSocket, reinterpret_cast<const sockaddr*>(address), sizeof *address) != 0 ||
      ::chmod(address->sun_path, 0600) != 0 || ::listen(listeningSocket, 16) != 0) {
    Log::error(QStringLiteral("Could not listen on the instance socket %1: %2")
                   .arg(socketPath(), QString::fromLocal8Bit(std::strerror(errno))));
    return false;
  }
  return true;
}

bool SingleInstance::deliver(int socket, const QByteArray& message,
                             const QDeadlineTimer& deadline) {
  if (message.size() > UrlBatchMessage::maximumSize) {
    ::close(socket);
    Log::error(QStringLiteral("The URLs are too long to hand to the running instance."));
    return false;
  }
  const bool accepted = sendAll(socket, message) && ::shutdown(socket, SHUT_WR) == 0 &&
                        answerOf(socket, deadline) == UrlBatchMessage::acknowledgement;
  ::close(socket);
  if (!accepted) {
    Log::error(QStringLiteral("Corvane is running, but did not take the URLs."));
  }
  return accepted;
}

void SingleInstance::listen(std::function<void(const QStringList&)> handler,
                            std::chrono::milliseconds peerTimeout) {
  if (listeningSocket < 0 || listener) {
    return;
  }
  listener = std::make_unique<InstanceListener>(listeningSocket, std::move(handler), peerTimeout);
}
