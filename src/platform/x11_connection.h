#pragma once

#include <QByteArray>

#include <chrono>
#include <memory>

struct xcb_connection_t;

// A client connection to an X server, open for as long as the object lives. An X server with no
// other client resets when its last one leaves, and a client that connects during the reset fails;
// holding this one until the next client has connected keeps the server from resetting between
// the two.
class X11Connection {
public:
  // Connects to `display` (as DISPLAY names it). Nothing when no server answers, also when one
  // accepts the connection and then never sends its set-up (a stopped server, a stale forwarded
  // display): the attempt is given up after `bound`.
  static std::unique_ptr<X11Connection> open(const QByteArray& display,
                                             std::chrono::milliseconds bound);

  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

private:
  explicit X11Connection(xcb_connection_t* connection) : connection(connection) {}

  xcb_connection_t* connection;
};
