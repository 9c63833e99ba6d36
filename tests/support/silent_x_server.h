#pragma once

#include <QByteArray>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// A server that accepts connections and never answers them, as a stopped X server does: on the
// abstract Unix socket or the TCP port of display number `number`. It listens and never accepts;
// the system completes the connections all the same.
class SilentXServer {
public:
  explicit SilentXServer(int number, bool tcp = false) {
    descriptor = ::socket(tcp ? AF_INET : AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (tcp) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(6000 + number));
      listening =
          ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    } else {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
      // Abstract: a leading zero byte, and no file to leave behind.
      std::memcpy(address.sun_path + 1, path.constData(), static_cast<size_t>(path.size()));
      listening =
          ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
    }
    listening = listening && ::listen(descriptor, 8) == 0;
  }
  ~SilentXServer() { ::close(descriptor); }
  SilentXServer(const SilentXServer&) = delete;
  SilentXServer& operator=(const SilentXServer&) = delete;

  bool listening = false;

private:
  int descriptor = -1;
};
