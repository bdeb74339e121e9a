#include "app/run_driver.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "app/file_work.h"
#include "app/lane_pool.h"
#include "app/output_name.h"
#include "app/result_exports.h"
#include "app/run_parameters.h"
#include "console/console.h"
#include "console/console_events.h"
#include "console/file_names.h"
#include "console/value_reader.h"
#include "core/failure.h"
#include "core/fp_guard.h"
#include "core/text_field.h"
#include "spc/writsc.h"

namespace app {

namespace {

// Logical unit numbers that the console's file-name prompt shows.
constexpr int reader_unit = 10;
constexpr int parameter_unit = 40;

// A path as it names a file, for telling whether two names are one file.
std::string file_identity(const std::string& directory, std::string_view name) {
  try {
    const std::filesystem::path p(platform::native_path(platform::join_path(directory, name)));
    return std::filesystem::absolute(p).lexically_normal().string();
  } catch (...) {
    return std::string(name);
  }
}

class Run {
 public:
  Run(const RunOptions& options, console::ConsoleIo& io)
      : options_(options), console_(io), names_(options.names) {}

  int execute() {
    int status = 0;
    try {
      status = job();
    } catch (const core::Failure& failure) {
      status = console_.fail(failure);
    } catch (const std::bad_alloc&) {
      status = console_.fail(core::Failure::stop("Not enough memory for the run"));
    }
    console_.finish();
    return status;
  }

 private:
  int job() {
    core::fpclear();
    console::ValueReader file;
    const std::string parameters = names_.resolve("varnetto.dat", parameter_unit, console_);
    file.open(platform::join_path(options_.directory, parameters), parameters);
    // A null value keeps the record's initial value.
    params_ = std::make_unique<RunParameters>();
    read_parameters(file, *params_);
    file.close();

    const int nfiles = std::max(params_->nfiles, 0);
    int workers = options_.jobs > 0 ? options_.jobs : platform::usable_cores();
    workers = std::min(workers, nfiles);
    if (workers <= 1) {
      run_inline(nfiles);
    } else {
      run_parallel(nfiles, workers);
    }
    return console_.stop();
  }

  std::string_view field(int i) const {
    return core::view(params_->infile[static_cast<std::size_t>(i)]);
  }

  void run_inline(int nfiles) {
    if (nfiles == 0) return;
    auto lane = std::make_unique<Lane>();
    for (int i = 0; i < nfiles; ++i) {
      const std::string opened = names_.resolve(field(i), reader_unit, console_);
      compute_file(*params_, options_.directory, opened, field(i), *lane);
      commit(i, *lane);
    }
  }

  // Files are handed to idle lanes in list order and committed in list
  // order. A blank name (which may need the console) waits until every
  // earlier file is committed; so does a file named like the output of an
  // earlier file not yet committed.
  void run_parallel(int nfiles, int workers) {
    LanePool pool(workers, *params_, options_.directory);
    struct Pending {
      int index;
      int lane;
      std::string output;  // identity of the file it writes
    };
    std::deque<Pending> pending;
    std::vector<int> idle;
    for (int i = workers - 1; i >= 0; --i) idle.push_back(i);
    int next = 0;
    for (;;) {
      while (next < nfiles && !idle.empty()) {
        const std::string_view name = field(next);
        const bool blank = core::trim_blanks(name).empty();
        if (blank && !pending.empty()) break;
        const std::string opened = names_.resolve(name, reader_unit, console_);
        const std::string input = file_identity(options_.directory, opened);
        const bool waits_for_output = std::any_of(
            pending.begin(), pending.end(), [&](const Pending& p) { return p.output == input; });
        if (waits_for_output) break;
        core::Text<110> out;
        outname(core::view(params_->outdir), name, out);
        const int lane = idle.back();
        idle.pop_back();
        pool.start(lane, opened, name);
        pending.push_back({next, lane, file_identity(options_.directory, core::trim_blanks(core::view(out)))});
        ++next;
      }
      if (pending.empty()) break;
      const Pending p = pending.front();
      pending.pop_front();
      commit(p.index, pool.finish(p.lane));
      idle.push_back(p.lane);
    }
  }

  // Prints what the file's reduction had to say and writes its result; a
  // failure ends the run here.
  void commit(int i, Lane& lane) {
    const std::string_view name = field(i);
    const core::Spectrum& input = lane.workspace.input();
    if (lane.read_done) {
      console_.conwrite(
          "(/,' Input file: ',A,/,' Number of input points=',I10,/,"
          "' wavenumber range: ',F10.4,' to ',F10.4)",
          {name, input.npts, input.x[0], input.x[static_cast<std::size_t>(input.npts - 1)]});
    }
    console::ConsoleEvents events(console_);
    lane.events.replay(events);
    if (lane.failure) throw *lane.failure;

    const reduce::Reduced& r = lane.reduced;
    const std::string_view out = core::view(lane.output_name);
    const std::string written(core::trim_blanks(out));
    const platform::IoStatus placed = lane.output.publish();
    if (placed != platform::IoStatus::ok) throw core::Failure::write_report(placed, written);
    const ExportChoice exports{options_.csv, options_.jcamp, options_.plot};
    if (exports.any()) {
      write_exports(exports, options_.directory, written, name, input, r, params_->settings);
    }
    console_.conwrite(
        "(' Output file name: ',A50,/,' Number of output points = ',I10,/,"
        "' Wavenumber range: ',F10.4,' to ',F10.4)",
        {out, r.count, r.x[0], r.x[static_cast<std::size_t>(r.count - 1)]});
  }

  const RunOptions& options_;
  console::Console console_;
  console::FileNames names_;
  std::unique_ptr<RunParameters> params_;
};

}  // namespace

int run_job(const RunOptions& options, console::ConsoleIo& io) {
  Run run(options, io);
  return run.execute();
}

}  // namespace app
