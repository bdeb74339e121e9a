/*
 * Gives Winsock and POSIX sockets one interface for waiting, moving bytes and shutting down. A
 * caller waits with wait_ready, then makes one receive_some or send_some call, and repeats, since
 * either may move fewer bytes than asked. Handles are borrowed: nothing here opens or closes a
 * socket.
 */
#include "serve/socket_io.h"

#include <algorithm>
#include <cstdlib>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#endif

namespace serve {

namespace {

#ifdef _WIN32
using Native = SOCKET;
int poll_sockets(WSAPOLLFD* fds, unsigned long n, int ms) { return WSAPoll(fds, n, ms); }
using PollFd = WSAPOLLFD;
constexpr int both_ways = SD_BOTH;
constexpr int sending = SD_SEND;
#else
using Native = int;
int poll_sockets(pollfd* fds, nfds_t n, int ms) { return ::poll(fds, n, ms); }
using PollFd = pollfd;
constexpr int both_ways = SHUT_RDWR;
constexpr int sending = SHUT_WR;
#endif

Native native(SocketHandle s) { return static_cast<Native>(s); }

}  // namespace

Ready wait_ready(SocketHandle socket, bool for_writing, std::chrono::milliseconds wait) {
  PollFd p{};
  p.fd = native(socket);
  p.events = for_writing ? POLLOUT : POLLIN;
  // A deadline already past gives a negative wait, which poll would take as "no limit", so it
  // becomes 0. Waits over a minute are cut to 60000 ms, so timed_out can come before `wait` is
  // over.
  const int ms = static_cast<int>(std::clamp<long long>(wait.count(), 0, 60000));
  const int n = poll_sockets(&p, 1, ms);
  if (n < 0) return Ready::failed;
  if (n == 0) return Ready::timed_out;
  // A hang-up or an error is seen by the read or write that follows.
  return Ready::yes;
}

long receive_some(SocketHandle socket, char* buffer, std::size_t size) {
  // At most 1 MiB a call, so that the size fits the int that Winsock takes.
  const int n = static_cast<int>(std::min<std::size_t>(size, 1 << 20));
  return static_cast<long>(::recv(native(socket), buffer, n, 0));
}

long send_some(SocketHandle socket, const char* data, std::size_t size) {
  const int n = static_cast<int>(std::min<std::size_t>(size, 1 << 20));
#ifdef MSG_NOSIGNAL
  // Sending to a closed connection would otherwise raise SIGPIPE, which ends the process by
  // default; with the flag the call just fails.
  return static_cast<long>(::send(native(socket), data, n, MSG_NOSIGNAL));
#else
  return static_cast<long>(::send(native(socket), data, n, 0));
#endif
}

void finish_sending(SocketHandle socket) { ::shutdown(native(socket), sending); }

void shut_down(SocketHandle socket) { ::shutdown(native(socket), both_ways); }

void socket_address(SocketHandle socket, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* a = reinterpret_cast<sockaddr*>(&address);
  const int got = peer ? ::getpeername(native(socket), a, &length) : ::getsockname(native(socket), a, &length);
  ip.clear();
  port = 0;
  // On failure the caller gets an empty `ip` and port 0.
  if (got != 0) return;
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  // The numeric flags avoid a name lookup and make `service` digits, which atoi can read.
  if (::getnameinfo(a, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    ip = host;
    port = std::atoi(service);
  }
}

void set_backlog(SocketHandle socket, int backlog) { ::listen(native(socket), backlog); }

}  // namespace serve
