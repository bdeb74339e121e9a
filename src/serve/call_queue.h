// The API's calls take turns: at most `slots` run at once, the others wait
// in the order they came. The page's files do not queue here, so a long
// fit never holds them up.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace serve {

class CallQueue {
 public:
  explicit CallQueue(std::size_t slots) : slots_(slots == 0 ? 1 : slots) {}
  CallQueue(const CallQueue&) = delete;
  CallQueue& operator=(const CallQueue&) = delete;

  // A call's turn, held until it is destroyed.
  class Turn {
   public:
    explicit Turn(CallQueue* queue) : queue_(queue) {}
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() {
      if (queue_ != nullptr) queue_->leave();
    }
    // False when the queue was stopped before the turn came.
    explicit operator bool() const { return queue_ != nullptr; }

   private:
    CallQueue* queue_;
  };

  // Waits for a turn (first come, first served).
  Turn wait();
  // Wakes every waiting call, without a turn; later calls get none either.
  void stop();

 private:
  void leave();
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t slots_;
  std::size_t running_ = 0;
  unsigned long long next_ticket_ = 0;  // the ticket the next arrival draws
  unsigned long long serving_ = 0;      // tickets below this have had their turn
  bool stopped_ = false;
};

}  // namespace serve
