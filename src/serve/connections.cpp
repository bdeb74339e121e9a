#include "serve/connections.h"

#include <algorithm>

namespace serve {

void Connections::expect() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++starting_;
}

Connections::Connection* Connections::open(SocketHandle socket) {
  std::lock_guard<std::mutex> lock(mutex_);
  --starting_;
  if (stopping_) {
    closed_.notify_all();
    return nullptr;
  }
  if (open_.size() >= limits_.connections) {
    // Room is made by dropping the connection that has waited longest for
    // its request; one whose request is being answered is never dropped.
    Connection* oldest = nullptr;
    for (Connection& c : open_) {
      if (c.phase != Phase::answering && !c.dropped && (oldest == nullptr || c.opened < oldest->opened))
        oldest = &c;
    }
    if (oldest == nullptr) {
      closed_.notify_all();
      return nullptr;
    }
    drop(*oldest);
  }
  const Clock::time_point now = Clock::now();
  open_.push_back(Connection{socket, std::this_thread::get_id(), Phase::headers, now, now + limits_.headers});
  return &open_.back();
}

void Connections::close(Connection* c) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_.remove_if([c](const Connection& o) { return &o == c; });
  closed_.notify_all();
}

void Connections::headers_read(Connection* c, std::size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  c->phase = Phase::body;
  const auto allowance = std::chrono::milliseconds(length / std::max<std::size_t>(limits_.body_rate / 1000, 1));
  c->deadline = Clock::now() + limits_.body + allowance;
}

void Connections::answering() {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::thread::id self = std::this_thread::get_id();
  for (Connection& c : open_) {
    if (c.thread == self) c.phase = Phase::answering;
  }
}

Clock::time_point Connections::deadline(const Connection* c) {
  std::lock_guard<std::mutex> lock(mutex_);
  return c->deadline;
}

void Connections::drop(Connection& c) {
  if (c.dropped) return;
  c.dropped = true;
  shut_down(c.socket);
}

bool Connections::stop(std::chrono::milliseconds grace) {
  std::unique_lock<std::mutex> lock(mutex_);
  stopping_ = true;
  for (Connection& c : open_)
    if (c.phase != Phase::answering) drop(c);
  const auto all_done = [&] { return open_.empty() && starting_ == 0; };
  if (closed_.wait_for(lock, grace, all_done)) return true;
  // Those still at work past the grace period are computing; the wait is
  // for any that was only writing its answer.
  for (Connection& c : open_) drop(c);
  return closed_.wait_for(lock, std::chrono::milliseconds(500), all_done);
}

}  // namespace serve
