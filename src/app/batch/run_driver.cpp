#include "app/batch/run_driver.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/batch/output_name.h"
#include "app/batch/run_parameters.h"
#include "app/batch/value_reader.h"
#include "app/files/file_work.h"
#include "app/files/folder_tidying.h"
#include "app/files/pipeline.h"
#include "app/files/result_exports.h"
#include "console/console.h"
#include "console/console_events.h"
#include "console/failure.h"
#include "console/file_names.h"
#include "core/errors.h"
#include "core/file_errors.h"
#include "core/fp_guard.h"
#include "core/text_field.h"
#include "platform/platform.h"

namespace app {

namespace {

// Logical unit numbers that the console's file-name prompt shows.
constexpr int reader_unit = 10;
constexpr int parameter_unit = 40;

class Run final : public ListRun {
 public:
  Run(const RunOptions& options, console::ConsoleIo& io)
      : options_(options), console_(io), names_(options.names),
        tidying_([&io](const std::string& folder) {
          io.write_err("ftsdegrade: waiting for another run writing into " + folder + "\n");
        }) {}

  int execute() {
    int status = 0;
    try {
      status = job();
    } catch (const core::Error& error) {
      status = console_.fail(error);
    } catch (const std::bad_alloc&) {
      status = console_.fail(console::out_of_memory());
    }
    console_.finish();
    return status;
  }

 private:
  int job() {
    core::fpclear();
    app::ValueReader file;
    const std::string parameters = names_.resolve("varnetto.dat", parameter_unit, console_);
    file.open(platform::join_path(options_.directory, parameters), parameters);
    // A null value keeps the record's initial value.
    params_ = std::make_unique<RunParameters>();
    read_parameters(file, *params_);
    file.close();

    const FileTask task{params_->settings, options_.directory, options_.exports, options_.max_points, false};
    commit_in_list_order(task, std::max(params_->file_count, 0), options_.workers, *this);
    return console_.stop();
  }

  std::string_view field(int i) const {
    return core::view(params_->input_names[static_cast<std::size_t>(i)]);
  }

  // The output name of file `i`.
  OutputName output_of(int i) const {
    OutputName out;
    make_output_name(core::view(params_->output_folder), field(i), out);
    return out;
  }

  // A blank name (which may need the console) waits until every earlier
  // file is committed; so does a file that an earlier file, not yet
  // committed, writes.
  bool start(Pipeline& pipeline, int index) override {
    const std::string_view name = field(index);
    const bool blank = core::trim_blanks(name).empty();
    if (blank && !pipeline.empty()) return false;
    std::string opened = names_.resolve(name, reader_unit, console_);
    if (!pipeline.empty()) {
      FileKey input = file_key(options_.directory, opened);
      const bool written_earlier = pipeline.any_waiting([&](const Slot& s) {
        return std::any_of(s.written.begin(), s.written.end(), [&](const FileKey& w) {
          return same_file(options_.directory, opened, input, w);
        });
      });
      if (written_earlier) return false;
    }
    const OutputName output = output_of(index);
    std::vector<std::string> writes = result_files(options_.exports, core::trim_blanks(core::view(output)));
    std::vector<FileKey> written;
    if (pipeline.looks_ahead()) {
      written.reserve(writes.size());
      for (const std::string& w : writes) written.push_back(file_key(options_.directory, w));
    }
    pipeline.start(index, FileRequest{std::move(opened), name, output}, std::move(writes), std::move(written));
    return true;
  }

  // The waiting files' keys follow what this commit replaced; tidying a
  // folder may replace any file in it.
  void committed(Pipeline& pipeline, const Slot& slot) override {
    const bool tidying = tidying_.folders() != folders_tidied_;
    folders_tidied_ = tidying_.folders();
    pipeline.each_waiting([&](Slot& waiting) {
      for (std::size_t i = 0; i < waiting.written.size(); ++i) {
        FileKey& key = waiting.written[i];
        const bool replaced = tidying || std::any_of(slot.written.begin(), slot.written.end(), [&](const FileKey& w) {
          return w.id ? key.id == w.id : !key.id && key.path == w.path;
        });
        if (replaced) key = file_key(options_.directory, waiting.writes[i]);
      }
    });
  }

  // Before each commit: the folder's lock taken into `lock`, and before the
  // first commit into a folder, what ended runs left there settled and
  // their temporary files removed.
  void clear_folder_of(const std::string& written, platform::FolderLock& lock) {
    const std::string path = platform::join_path(options_.directory, written);
    for (const platform::LeftFile& left : tidying_.before_writing(path, lock)) {
      console_.write_formatted(left.not_a_record ? "(' Not a commit record of this tool, left alone: ',A)"
                                                 : "(' Abandoned temporary file not removed: ',A)",
                               {std::string_view(left.name)});
    }
  }

  // Prints what the file's reduction had to say and puts its outputs in
  // place, all or none; a failure ends the run here.
  void commit(Slot& slot) override {
    FileOutcome& outcome = slot.outcome;
    const std::string_view name = slot.request.name;
    if (outcome.read_done) {
      console_.write_formatted(
          "(/,' Input file: ',A,/,' Number of input points=',I10,/,"
          "' wavenumber range: ',F10.4,' to ',F10.4)",
          {name, outcome.input_points, outcome.input_first, outcome.input_last});
    }
    // Only JCAMP-DX and text inputs have warnings: SPC runs print as they did.
    for (const std::string& warning : outcome.warnings) {
      console_.write_formatted("(' Warning: ',A)", {std::string_view(warning)});
    }
    console::ConsoleEvents events(console_);
    outcome.events.replay(events);
    if (outcome.failure) std::rethrow_exception(outcome.failure);

    platform::FolderLock lock;
    clear_folder_of(slot.writes.front(), lock);
    console_.flush();  // a console that cannot be written stops the run before the outputs are placed
    std::vector<platform::OutFile*> set{&outcome.output};
    for (int i = 0; i < outcome.exports.count; ++i) {
      set.push_back(&outcome.exports.files[static_cast<std::size_t>(i)].file);
    }
    std::size_t failed = 0;
    const platform::IoStatus placed = platform::publish_set(set.data(), set.size(), failed);
    core::check_written(placed, slot.writes[failed]);
    outcome.exports.count = 0;
    const std::string_view out = core::view(slot.request.output);
    console_.write_formatted(
        "(' Output file name: ',A50,/,' Number of output points = ',I10,/,"
        "' Wavenumber range: ',F10.4,' to ',F10.4)",
        {out, outcome.output_points, outcome.output_first, outcome.output_last});
    console_.flush();
  }

  const RunOptions& options_;
  console::Console console_;
  console::FileNames names_;
  std::unique_ptr<RunParameters> params_;
  FolderTidying tidying_;
  std::size_t folders_tidied_ = 0;  // by the commits before the last
};

}  // namespace

int run_job(const RunOptions& options, console::ConsoleIo& io) {
  Run run(options, io);
  return run.execute();
}

}  // namespace app
