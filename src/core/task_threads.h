// Independent tasks spread over threads: task(i, worker) runs once for each
// i in 0..count-1, worker (0..threads-1) naming the thread, so that each
// thread can keep its own working storage. The caller's thread is worker 0.
// The first exception a task throws stops the others from taking new tasks
// and is thrown again here once every thread has ended.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace core {

// The threads to use when `requested` are asked for (0: the usable cores),
// for `tasks` tasks: at least 1, at most the tasks.
inline int task_thread_count(int requested, std::size_t tasks) {
  int n = requested > 0 ? requested : static_cast<int>(std::thread::hardware_concurrency());
  if (n < 1) n = 1;
  if (static_cast<std::size_t>(n) > tasks) n = tasks > 0 ? static_cast<int>(tasks) : 1;
  return n;
}

template <class Task>
void run_tasks(std::size_t count, int threads, Task&& task) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr first;
  std::mutex first_mutex;
  const auto work = [&](int worker) {
    for (;;) {
      if (stop.load()) return;
      const std::size_t i = next.fetch_add(1);
      if (i >= count) return;
      try {
        task(i, worker);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(first_mutex);
        if (!first) first = std::current_exception();
        stop.store(true);
        return;
      }
    }
  };
  const int n = std::max(1, threads);
  std::vector<std::thread> others;
  try {
    for (int w = 1; w < n; ++w) others.emplace_back(work, w);
  } catch (...) {
    // No more threads to be had: the ones started and this one do the work.
  }
  work(0);
  for (std::thread& t : others) t.join();
  if (first) std::rethrow_exception(first);
}

}  // namespace core
