// The commit pipeline of a run. Files enter in list order, each into a slot
// of a ring; they are computed there, by worker threads or, when there are
// none, inline on the committing thread when the slot is the oldest; and
// they leave in list order, when the committing thread has committed them.
// A worker goes on to later files while an earlier one is still being
// computed or waits for its commit. The parameter-file run and the verbs
// drive it through one loop, commit_in_list_order.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/files/file_work.h"

namespace app {

// One file's place in the pipeline, from its start to its commit.
struct Slot {
  int index = 0;  // its place in the list
  FileRequest request;
  std::vector<std::string> writes;  // the files its commit writes
  // The keys of `writes`, taken when the slot starts. They must stay those
  // of the files as they are now until the slot is committed: the
  // committing thread takes a key again when a commit replaces its file.
  // A later file's input is then checked against them with no look at
  // the file system.
  std::vector<FileKey> written;
  FileOutcome outcome;
  bool inline_work = false;  // computed on the committing thread
};

// The worker threads for `files` files when `requested` are asked for (0:
// the usable cores): no more than the files, and none instead of one, as
// the committing thread, which would wait for a lone worker, computes the
// files itself as fast.
int worker_count(int requested, int files);

// The files that may be started and not yet committed with `workers`
// threads: room for each worker's file in hand and one computed file
// waiting behind it, and two more, so that workers finishing while the
// committing thread is busy with a slow file find files to take. The bound
// keeps the look-ahead's temporary files and outcomes to a few per worker.
constexpr int files_ahead(int workers) { return 2 * workers + 2; }

class Pipeline {
 public:
  // `workers` threads (0: every file is computed inline); at most
  // files_ahead(workers) files started and not yet committed (1 without
  // workers).
  Pipeline(int workers, const FileTask& task);
  // Lets every worker finish its current file, then joins them; files
  // started and not yet committed are dropped (nothing is put in place).
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  // The committing thread's calls.
  bool full() const { return started_ - committed_ >= depth(); }
  bool empty() const { return started_ == committed_; }
  // Whether `test` holds for a slot started and not yet committed.
  template <class Test>
  bool any_waiting(Test test) const {
    for (long long n = committed_; n < started_; ++n) {
      if (test(slots_[position(n)])) return true;
    }
    return false;
  }
  // Lets `change` alter each slot started and not yet committed.
  template <class Change>
  void each_waiting(Change change) {
    for (long long n = committed_; n < started_; ++n) change(slots_[position(n)]);
  }
  // Starts the next file of the list; not when full(). `written` holds the
  // keys of `writes` where later files are checked against them.
  void start(int index, FileRequest request, std::vector<std::string> writes,
             std::vector<FileKey> written = {});
  // No file follows: each worker ends once no started file is left for it.
  void close();
  // The oldest slot not yet committed, once computed. A look-ahead write
  // can fail where writing at the file's turn would not (later files'
  // temporaries taking the space): then the look-ahead ends (the workers
  // are joined, every later file's temporary files removed, and from here
  // on each file is computed inline at its turn) and this file is computed
  // again, inline.
  Slot& oldest();
  // The oldest slot is committed: its place is free for another file.
  void retire();
  // Whether later files are computed ahead of their turn; once a look-ahead
  // write fails, no longer.
  bool looks_ahead() const { return workers_ > 0; }

 private:
  int depth() const { return workers_ == 0 ? 1 : static_cast<int>(slots_.size()); }
  std::size_t position(long long n) const { return static_cast<std::size_t>(n % static_cast<long long>(slots_.size())); }
  void work();
  void stop_workers();
  void compute_inline(Slot& slot);
  Slot& redo_inline();

  const FileTask& task_;
  transform::FftTwiddles twiddles_;  // shared by every worker's storage
  std::vector<Slot> slots_;
  std::unique_ptr<WorkerStorage> inline_storage_;  // made when first needed
  int workers_ = 0;

  // Who touches what. `started_` and `committed_` are written by the
  // committing thread only, under the lock (the workers read `started_`);
  // that thread reads them without it. `taken_`, `quit_`, `closed_` and the
  // `computed_` flags are read and written under the lock only. A slot's
  // request and writes are set by the committing thread before the slot is
  // started and not changed until it is retired; its written keys are read
  // and changed by the committing thread alone; its outcome belongs to the
  // worker that took it until its flag is set, then to the committing
  // thread.
  long long started_ = 0;
  long long taken_ = 0;
  long long committed_ = 0;
  std::vector<char> computed_;
  bool closed_ = false;
  bool quit_ = false;
  std::mutex mutex_;
  std::condition_variable work_waiting_;
  std::condition_variable work_done_;
  std::vector<std::thread> threads_;
};

// One run's part in commit_in_list_order: which files may start, and what
// committing one means.
class ListRun {
 public:
  // Starts file `index` of the list (pipeline.start), or returns false to
  // try it again after the next commit: only while some started file still
  // awaits its commit.
  virtual bool start(Pipeline& pipeline, int index) = 0;
  // Reports the oldest file and puts its results in place. A throw ends the
  // run there: the files started after it are dropped.
  virtual void commit(Slot& slot) = 0;
  // After `slot` was committed and retired, with the later files still
  // waiting in `pipeline`.
  virtual void committed(Pipeline& /*pipeline*/, const Slot& /*slot*/) {}

 protected:
  ~ListRun() = default;
};

// The one commit loop: files 0 .. `files` - 1 started in list order as far
// ahead as the pipeline allows, with worker_count(requested_workers, files)
// workers, and committed in list order on this thread.
void commit_in_list_order(const FileTask& task, int files, int requested_workers, ListRun& run);

}  // namespace app
