// A process for the single-instance tests, which need real processes on both ends of the socket.
//
//   probe <folder> [--peer-timeout-ms=N] [arguments...]
//     starts as the program does: prints "role <role>"; a primary then prints "listening" and
//     "batch <JSON array>" for each batch it is handed, until its standard input closes.
//   probe --send <socket> <file>
//     sends the file's bytes as one message, prints "answer <answer>"; status 0 for "ok".
//   probe --hold <socket> <text>
//     sends the text without ending the message and waits (10 s at most) until the listener
//     closes the connection; status 0 when it did.
#include "app/instance/single_instance.h"
#include "app/instance/url_batch_message.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

namespace {

void say(const QByteArray& line) {
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int connectTo(const char* path) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    say("connect failed: " + QByteArray(std::strerror(errno)));
    return -1;
  }
  return socket;
}

// What the peer sends until it closes, or nothing after ten seconds.
std::optional<QByteArray> readUntilClosed(int socket) {
  QByteArray received;
  char buffer[256];
  while (true) {
    pollfd waiting{socket, POLLIN, 0};
    if (::poll(&waiting, 1, 10000) <= 0) {
      return std::nullopt;
    }
    const ssize_t count = ::read(socket, buffer, sizeof buffer);
    if (count <= 0) {
      return received;
    }
    received.append(buffer, count);
  }
}

int send(const char* path, const char* file) {
  QFile input(QString::fromLocal8Bit(file));
  if (!input.open(QIODevice::ReadOnly)) {
    return 2;
  }
  const QByteArray message = input.readAll();
  const int socket = connectTo(path);
  if (socket < 0) {
    return 2;
  }
  // A peer that is refused may find the socket closed halfway through.
  (void)::send(socket, message.constData(), static_cast<size_t>(message.size()), MSG_NOSIGNAL);
  ::shutdown(socket, SHUT_WR);
  const QByteArray answer = readUntilClosed(socket).value_or(QByteArray("(none in time)"));
  say("answer " + answer.trimmed());
  return answer == UrlBatchMessage::acknowledgement ? 0 : 3;
}

int hold(const char* path, const char* text) {
  const int socket = connectTo(path);
  if (socket < 0) {
    return 2;
  }
  (void)::send(socket, text, std::strlen(text), MSG_NOSIGNAL);
  const auto answer = readUntilClosed(socket);
  say(answer ? "closed" : "still open");
  return answer ? 0 : 4;
}

int runInstance(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList arguments = application.arguments().mid(2);
  std::chrono::milliseconds peerTimeout = std::chrono::seconds(5);
  const QString timeoutOption = QStringLiteral("--peer-timeout-ms=");
  if (!arguments.isEmpty() && arguments.first().startsWith(timeoutOption)) {
    peerTimeout =
        std::chrono::milliseconds(arguments.takeFirst().mid(timeoutOption.size()).toInt());
  }
  SingleInstance instance(QString::fromLocal8Bit(argv[1]));
  const SingleInstance::Role role = instance.claim(SingleInstance::urlsIn(arguments));
  switch (role) {
    case SingleInstance::Role::delivered:
      say("role delivered");
      return 0;
    case SingleInstance::Role::notDelivered:
      say("role notDelivered");
      return 1;
    case SingleInstance::Role::unavailable:
      say("role unavailable");
      return 2;
    case SingleInstance::Role::primary:
      break;
  }
  say("role primary");
  instance.listen(
      [](const QStringList& urls) {
        say("batch " +
            QJsonDocument(QJsonArray::fromStringList(urls)).toJson(QJsonDocument::Compact));
      },
      peerTimeout);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &application, [&application, &input] {
    char buffer[64];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
      input.setEnabled(false);
      application.quit();
    }
  });
  say("listening");
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--send") == 0) {
    return send(argv[2], argv[3]);
  }
  if (argc == 4 && std::strcmp(argv[1], "--hold") == 0) {
    return hold(argv[2], argv[3]);
  }
  if (argc < 2) {
    return 64;
  }
  return runInstance(argc, argv);
}
