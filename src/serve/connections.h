// The server's open connections, each served by a thread of its own, one
// request per connection, with a deadline for each part of the request.
//
// A client that sends its request slowly, or not at all, holds only its
// own thread, and not beyond its deadline: the headers must arrive within
// `Limits::headers` of the connection, the body within `Limits::body` plus
// a second per `Limits::body_rate` bytes after the headers, with no pause
// longer than `Limits::pause`. When more than `Limits::connections` are
// open, the one that has waited longest for its request is dropped to make
// room. On stop, every request not yet being answered is dropped, those
// being answered get a grace period to finish.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

#include "serve/socket_io.h"

namespace serve {

using Clock = std::chrono::steady_clock;

struct Limits {
  std::chrono::milliseconds headers{10000};
  std::chrono::milliseconds body{30000};
  std::size_t body_rate = std::size_t{1} << 20;  // bytes per second that a body may take at the least
  std::chrono::milliseconds pause{5000};         // the longest wait for one read or write
  std::size_t connections = 64;
};

class Connections {
 public:
  enum class Phase { headers, body, answering };

  struct Connection {
    SocketHandle socket;
    std::thread::id thread;
    Phase phase = Phase::headers;
    Clock::time_point opened;
    Clock::time_point deadline;  // for what the client still has to send
    bool dropped = false;        // its socket was shut down
  };

  explicit Connections(Limits limits) : limits_(limits) {}
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  const Limits& limits() const { return limits_; }

  // A connection was accepted and its thread is starting: open() follows.
  void expect();
  // Registers the connection on `socket`, served by the calling thread;
  // nothing when the server is stopping or no room can be made.
  Connection* open(SocketHandle socket);
  // Unregisters it; the caller closes the socket afterwards.
  void close(Connection* c);

  // The headers have arrived: the body, of `length` bytes, is due next.
  void headers_read(Connection* c, std::size_t length);
  // The request is being answered by the calling thread's connection (the
  // one opened on this thread), which no longer counts as waiting.
  void answering();
  // When what the client still has to send is due.
  Clock::time_point deadline(const Connection* c);

  // Drops every connection not being answered and refuses new ones; waits
  // up to `grace` for those being answered, then drops them too and waits
  // half a second more. Whether every connection's thread is done with
  // this object.
  bool stop(std::chrono::milliseconds grace);

 private:
  void drop(Connection& c);  // under the lock
  Limits limits_;
  std::mutex mutex_;
  std::condition_variable closed_;
  std::list<Connection> open_;
  std::size_t starting_ = 0;  // expected, not yet opened
  bool stopping_ = false;
};

}  // namespace serve
