// Worker threads, one lane (workspace) each, that compute files while the
// console thread commits earlier ones.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/file_work.h"

namespace app {

class LanePool {
 public:
  LanePool(int workers, const RunParameters& p, const std::string& directory);
  // Lets every worker finish its current file, then joins them.
  ~LanePool();
  LanePool(const LanePool&) = delete;
  LanePool& operator=(const LanePool&) = delete;

  int size() const { return static_cast<int>(slots_.size()); }
  // Hands a file to the idle lane `i`.
  void start(int i, std::string opened, std::string_view name);
  // Waits until lane `i` has computed its file; the lane is idle again after.
  Lane& finish(int i);

 private:
  enum class State { idle, queued, done };
  struct Slot {
    std::unique_ptr<Lane> lane;
    State state = State::idle;
    std::string opened;
    std::string_view name;
  };
  void work(int i);
  void stop();

  const RunParameters& params_;
  const std::string& directory_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace app
