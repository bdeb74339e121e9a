#include "app/files/pipeline.h"

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>

#include "app/files/file_releaser.h"
#include "platform/platform.h"

namespace app {

int worker_count(int requested, int files) {
  const int workers = std::min(requested > 0 ? requested : platform::usable_cores(), files);
  return workers <= 1 ? 0 : workers;
}

namespace {

// Hands the files that a committed slot's outputs replaced to `releaser`.
void release_replaced(Slot& slot, FileReleaser& releaser) {
  releaser.release(slot.outcome.output);
  for (PreparedExports::File& f : slot.outcome.exports.files) releaser.release(f.file);
}

}  // namespace

void commit_in_list_order(const FileTask& task, int files, int requested_workers, ListRun& run) {
  const int workers = worker_count(requested_workers, files);
  // With workers, replaced files are let go of on a thread of their own;
  // declared first, it lets go of the last ones after the pipeline ends.
  std::optional<FileReleaser> releaser;
  if (workers > 0) releaser.emplace();
  Pipeline pipeline(workers, task);
  int next = 0;
  for (;;) {
    while (next < files && !pipeline.full()) {
      if (!run.start(pipeline, next)) break;
      if (++next == files) pipeline.close();
    }
    if (pipeline.empty()) break;
    Slot& slot = pipeline.oldest();
    run.commit(slot);
    if (releaser) release_replaced(slot, *releaser);
    pipeline.retire();
    run.committed(pipeline, slot);
  }
}

Pipeline::Pipeline(int workers, const FileTask& task)
    : task_(task),
      twiddles_(task.max_points),
      slots_(static_cast<std::size_t>(workers > 0 ? files_ahead(workers) : 1)),
      computed_(slots_.size(), 0) {
  threads_.reserve(static_cast<std::size_t>(workers));
  // The system may refuse further threads (a limit on tasks): the run goes
  // on with those that started, or inline.
  for (int i = 0; i < workers; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  workers_ = static_cast<int>(threads_.size());
}

Pipeline::~Pipeline() { stop_workers(); }

void Pipeline::stop_workers() {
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

void Pipeline::start(int index, FileRequest request, std::vector<std::string> writes,
                     std::vector<FileKey> written) {
  Slot& s = slots_[position(started_)];
  s.index = index;
  s.request = std::move(request);
  s.writes = std::move(writes);
  s.written = std::move(written);
  s.inline_work = workers_ == 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    computed_[position(started_)] = 0;
    ++started_;
  }
  work_waiting_.notify_one();
}

void Pipeline::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  work_waiting_.notify_all();
}

void Pipeline::compute_inline(Slot& slot) {
  try {
    if (!inline_storage_) inline_storage_ = std::make_unique<WorkerStorage>(twiddles_, task_.max_points);
  } catch (const std::bad_alloc&) {
    slot.outcome.reset();
    slot.outcome.failure = std::make_exception_ptr(std::bad_alloc());
    return;
  }
  compute_file(task_, slot.request, *inline_storage_, slot.outcome);
  slot.inline_work = true;
}

Slot& Pipeline::oldest() {
  const std::size_t at = position(committed_);
  Slot& s = slots_[at];
  if (s.inline_work) {
    compute_inline(s);
    return s;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  work_done_.wait(lock, [&] { return computed_[at] != 0; });
  lock.unlock();
  if (s.outcome.failed_writing) return redo_inline();
  return s;
}

Slot& Pipeline::redo_inline() {
  stop_workers();  // every file taken is computed by now
  workers_ = 0;
  for (long long n = committed_ + 1; n < started_; ++n) {
    Slot& s = slots_[position(n)];
    s.outcome.reset();
    s.inline_work = true;
  }
  Slot& s = slots_[position(committed_)];
  compute_inline(s);
  return s;
}

void Pipeline::retire() {
  std::lock_guard<std::mutex> lock(mutex_);
  computed_[position(committed_)] = 0;
  ++committed_;
}

void Pipeline::work() {
  // The storage is made (and its pages first touched) on this thread,
  // beside the other workers, not one after another on the committing one.
  std::unique_ptr<WorkerStorage> storage;
  try {
    storage = std::make_unique<WorkerStorage>(twiddles_, task_.max_points);
  } catch (const std::bad_alloc&) {
  }
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_waiting_.wait(lock, [&] { return quit_ || closed_ || taken_ < started_; });
    if (quit_ || taken_ == started_) break;
    const std::size_t at = position(taken_++);
    Slot& s = slots_[at];
    lock.unlock();
    if (storage) {
      compute_file(task_, s.request, *storage, s.outcome);
    } else {
      s.outcome.reset();
      s.outcome.failure = std::make_exception_ptr(std::bad_alloc());
    }
    lock.lock();
    computed_[at] = 1;
    work_done_.notify_one();
  }
  lock.unlock();
  storage.reset();
}

}  // namespace app
