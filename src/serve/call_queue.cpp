#include "serve/call_queue.h"

namespace serve {

CallQueue::Turn CallQueue::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  const unsigned long long ticket = next_ticket_++;
  changed_.wait(lock, [&] { return stopped_ || (ticket == serving_ && running_ < slots_); });
  if (stopped_) {
    // Those behind it are woken by stop() as well.
    return Turn(nullptr);
  }
  ++serving_;
  ++running_;
  changed_.notify_all();  // the next ticket may have a free slot too
  return Turn(this);
}

void CallQueue::leave() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
  }
  changed_.notify_all();
}

void CallQueue::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

}  // namespace serve
