#include "app/lane_pool.h"

namespace app {

LanePool::LanePool(int workers, int depth, const FileTask& task)
    : task_(task), twiddles_(reduce::Workspace::capacity), jobs_(static_cast<std::size_t>(depth)) {
  lanes_.reserve(static_cast<std::size_t>(workers));
  for (int i = 0; i < workers; ++i) lanes_.push_back(std::make_unique<Lane>(twiddles_));
  threads_.reserve(lanes_.size());
  try {
    for (auto& lane : lanes_) threads_.emplace_back([this, l = lane.get()] { work(*l); });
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
  work_waiting_.notify_all();
  for (std::thread& t : threads_) {
    if (t.joinable()) t.join();
  }
  threads_.clear();
}

void LanePool::submit(std::string opened, std::string_view name) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Job& j = job(submitted_);
    j.opened = std::move(opened);
    j.name = name;
    j.done = false;
    ++submitted_;
  }
  work_waiting_.notify_one();
}

FileOutcome& LanePool::oldest() {
  std::unique_lock<std::mutex> lock(mutex_);
  Job& j = job(retired_);
  work_done_.wait(lock, [&] { return j.done; });
  return j.outcome;
}

void LanePool::retire() {
  std::lock_guard<std::mutex> lock(mutex_);
  job(retired_).done = false;
  ++retired_;
}

void LanePool::work(Lane& lane) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_waiting_.wait(lock, [&] { return quit_ || taken_ < submitted_; });
    if (quit_) return;
    Job& j = job(taken_++);
    lock.unlock();
    compute_file(task_, j.opened, j.name, lane, j.outcome);
    lock.lock();
    j.done = true;
    work_done_.notify_one();
  }
}

}  // namespace app
