// The few socket calls the server makes itself, with a wait that ends at a
// given time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace serve {

// A socket as the operating system names it (SOCKET on Windows).
#ifdef _WIN32
using SocketHandle = std::uintptr_t;
#else
using SocketHandle = int;
#endif

enum class Ready { yes, timed_out, failed };

// Waits up to `wait` for the socket to have bytes to read (or, with
// `for_writing`, room to write).
Ready wait_ready(SocketHandle socket, bool for_writing, std::chrono::milliseconds wait);

// recv() and send(): the bytes moved, 0 at the end, negative on failure.
long receive_some(SocketHandle socket, char* buffer, std::size_t size);
long send_some(SocketHandle socket, const char* data, std::size_t size);

// Ends the sending direction: the client reads the end of the answer.
void finish_sending(SocketHandle socket);

// Ends both directions: a thread waiting on the socket wakes up.
void shut_down(SocketHandle socket);

// The address and port at the other end (`peer`) or at this end.
void socket_address(SocketHandle socket, bool peer, std::string& ip, int& port);

// Sets how many connections the system may hold waiting to be accepted.
void set_backlog(SocketHandle socket, int backlog);

}  // namespace serve
