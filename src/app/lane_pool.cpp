#include "app/lane_pool.h"

namespace app {

LanePool::LanePool(int workers, const RunParameters& p, const std::string& directory)
    : params_(p), directory_(directory), slots_(static_cast<std::size_t>(workers)) {
  for (Slot& s : slots_) s.lane = std::make_unique<Lane>();
  threads_.reserve(slots_.size());
  try {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i] { work(i); });
  } catch (...) {
    stop();
    throw;
  }
}

LanePool::~LanePool() { stop(); }

void LanePool::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
  threads_.clear();
}

void LanePool::start(int i, std::string opened, std::string_view name) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& s = slots_[static_cast<std::size_t>(i)];
    s.opened = std::move(opened);
    s.name = name;
    s.state = State::queued;
  }
  changed_.notify_all();
}

Lane& LanePool::finish(int i) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& s = slots_[static_cast<std::size_t>(i)];
  changed_.wait(lock, [&] { return s.state == State::done; });
  s.state = State::idle;
  return *s.lane;
}

void LanePool::work(int i) {
  Slot& s = slots_[static_cast<std::size_t>(i)];
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return quit_ || s.state == State::queued; });
    if (s.state != State::queued) return;
    const std::string opened = s.opened;
    const std::string_view name = s.name;
    lock.unlock();
    compute_file(params_, directory_, opened, name, *s.lane);
    lock.lock();
    s.state = State::done;
    changed_.notify_all();
  }
}

}  // namespace app
