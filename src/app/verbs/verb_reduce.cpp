// ftsdegrade reduce FILE... -r RES [options]: the parameter file's job with
// the settings on the command line, each file computed by the same code as
// the parameter-file run.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "app/files/file_work.h"
#include "app/files/folder_tidying.h"
#include "app/files/output_field.h"
#include "app/files/pipeline.h"
#include "app/files/result_exports.h"
#include "app/verbs/json_text.h"
#include "app/verbs/line_shape_options.h"
#include "app/verbs/verb_jobs.h"
#include "app/verbs/progress_line.h"
#include "app/verbs/verb_support.h"
#include "app/verbs/verbs.h"
#include "cli/arguments.h"
#include "core/capacity.h"
#include "core/errors.h"
#include "core/file_errors.h"
#include "core/fp_guard.h"
#include "platform/platform.h"
#include "transform/apodization.h"

namespace app {

namespace {

// Reduces a list of spectra to one resolution and writes each as a .bpd file together with the
// exports chosen. read_reduce_job turns the command line into a ReduceJob and refuses clashing
// output names, and run_reduce sets aside missing inputs, makes the output folder and starts a
// Reduction. The Reduction queues the rest and passes itself to commit_in_list_order, which calls
// it back to start each file and to commit its result. A file that fails is reported and counted
// while the others go on, and the count decides the exit status.
constexpr transform::HelpText apodization_choices = transform::apodization_help("", "", 45);

// The options, the exports' switches between those before and after them.
constexpr cli::OptionSpec options_before_exports[] = {
    {"--resolution", 'r', "RES", "resolution, cm-1 (required)"},
    {"--apodization", 'a', "APOD", apodization_choices.view()},
    {"--shift", 's', "S", "wavenumber shift, cm-1 (default 0)"},
    {"--window", 'w', "LO:HI", "output window, cm-1 (default: each input's range)"},
    {"--scale", 0, "F", "multiply every absorbance by F"},
    {"--min-transmittance", 0, "T",
     "write output points whose transmittance is below T\n(at or below zero: no absorbance) as the\nabsorbance -log10(T) (default 1e-6)"},
    {"--adjust", 0, "", "round the resolution to a power-of-two path\ndifference of the transform"},
    {"--batch-labels", 0, "",
     "label the output as the parameter-file run does\n(its bytes exactly) instead of each value at\n"
     "its own wavenumber"},
    cli::block_option,
    {"--output", 'o', "DIR", "write into DIR, made if missing (default: .)"},
};
constexpr cli::OptionSpec options_after_exports[] = {
    {"--jobs", 'j', "N", "reduce up to N files at the same time\n(default: the usable cores)"},
    {"--quiet", 'q', "", "print nothing but failures"},
    {"--json", 0, "", "one JSON object per file and line, for scripts"},
    {"--help", 'h', "", "show this help and exit"},
};

}  // namespace

// The split after three entries puts the shared line-shape options right behind --resolution,
// --apodization and --shift. An entry added among those three means changing the 3 in both places
// below.
std::vector<cli::OptionSpec> reduce_options() {
  std::vector<cli::OptionSpec> all(std::begin(options_before_exports), std::begin(options_before_exports) + 3);
  for (const cli::OptionSpec& o : line_shape_options()) all.push_back(o);
  all.insert(all.end(), std::begin(options_before_exports) + 3, std::end(options_before_exports));
  for (const cli::OptionSpec& o : export_options()) all.push_back(o);
  all.insert(all.end(), std::begin(options_after_exports), std::end(options_after_exports));
  return all;
}

namespace {

// The export switches, the option list and the name of the default apodization are taken from
// their tables, so the text follows when those change.
std::string help_text(std::span<const cli::OptionSpec> options) {
  std::string t =
      "usage: ftsdegrade reduce FILE... -r RES [-a APOD] [--shift S] [--fov MRAD]\n"
      "                         [--phase RAD] [--modulation-loss F] [--window LO:HI]\n"
      "                         [--scale F] [--min-transmittance T] [--adjust]\n"
      "                         [--batch-labels] [--block N]\n"
      "                         [-o DIR]";
  t += cli::switches_usage(export_options());
  t +=
      "\n"
      "                         [-j N] [-q] [--json]\n"
      "\n"
      "Reduces each FILE (an SPC, JCAMP-DX or text spectrum in absorbance or\n"
      "transmittance) to the resolution RES with the apodization APOD and writes it\n"
      "as NAME.bpd into DIR, each value at the wavenumber it belongs to\n"
      "(--batch-labels: as the parameter file labels them). One line per file goes\n"
      "to standard output; warnings and failures go to standard error, and the job\n"
      "goes on with the next file.\n"
      "\n"
      "The instrument's line shape is the apodization's, widened by the field of\n"
      "view (a line at nu spreads evenly down to nu cos(FOV/2)), with the phase error\n"
      "PHI and the modulation loss F: 2 int_0^L w(x) (1 - F x/L) cos(2 pi x d - PHI) dx\n"
      "at d cm-1 from the line, L = 1/RES cm.\n"
      "\n"
      "Options:\n";
  t += cli::options_help(options);
  t += "\nThe default apodization is ";
  t += transform::apodization_name(static_cast<std::int32_t>(transform::default_apodization));
  t +=
      ".\n"
      "\n"
      "Exit status: 0 every file reduced; 1 some file failed; 2 a command-line error\n"
      "(nothing was read or written).\n";
  return t;
}

using Job = ReduceJob;

// The reduction's settings from the command line; false (with `error`)
// when unusable.
bool read_settings(const cli::Arguments& a, Job& job, std::string& error) {
  // A reference into the job, so each setting is stored as soon as it is read. After a false
  // return the job is only partly filled.
  reduce::Settings& s = job.settings;
  // Set before the options are looked at, so that it stands when --apodization is absent.
  s.line_shape.apodization = static_cast<std::int32_t>(transform::default_apodization);
  const auto r = resolution_option(a, error);
  if (!r) return false;
  s.resolution = *r;
  if (const auto apod = a.value("--apodization")) {
    s.line_shape.apodization = apodization_option(*apod, error);
    if (s.line_shape.apodization < 0) return false;
  }
  if (const auto shift = a.value("--shift")) {
    const auto v = cli::real_value("--shift", *shift, error);
    if (!v) return false;
    s.shift = *v;
  }
  if (!read_line_shape_options(a, s.line_shape, error)) return false;
  if (const auto window = a.value("--window")) {
    const auto v = cli::window_value("--window", *window, error);
    if (!v) return false;
    s.window_low = v->first;
    s.window_high = v->second;
    // Kept apart from the two limits because run passes on whether a window was given at all;
    // without one, each input's own range is used.
    job.window_given = true;
  }
  if (const auto scale = a.value("--scale")) {
    const auto v = cli::real_value("--scale", *scale, error);
    if (!v) return false;
    // The scaling consists of a switch and two factors. The option's value goes into the first,
    // and the second stays at 1.
    s.scale_absorbance = true;
    s.scale_factor1 = *v;
    s.scale_factor2 = 1.0;
  }
  s.min_transmittance = reduce::default_min_transmittance;
  if (const auto floor = a.value("--min-transmittance")) {
    const auto v = cli::real_value("--min-transmittance", *floor, error);
    if (!v) return false;
    // Both ends are excluded, and the negated form refuses NaN too. The floor sets the largest
    // absorbance written: 0.001 gives -log10(0.001) = 3, while 0 has no logarithm and 1 would
    // allow no absorbance above 0.
    if (!(*v > 0.0 && *v < 1.0)) {
      error = "option '--min-transmittance' needs a transmittance above 0 and below 1, not " +
              cli::quoted(*floor);
      return false;
    }
    s.min_transmittance = *v;
  }
  s.adjust_resolution = a.has("--adjust") ? 1 : 0;
  // Has to be set before needed_part_only, which is worked out from it.
  s.labels = a.has("--batch-labels") ? reduce::Labels::batch : reduce::Labels::values_own;
  // The batch form's bytes reduce all the input its transform holds.
  s.needed_part_only = s.labels == reduce::Labels::values_own;
  return true;
}

// The job from the command line; false (with `error`) when unusable.
bool read_options(const cli::Arguments& a, Job& job, std::string& error) {
  // Options are read in a fixed order and the first unusable one is reported, whatever their order
  // on the command line.
  if (!read_settings(a, job, error)) return false;
  if (const auto dir = a.value("--output")) {
    const auto folder = cli::folder_value("--output", *dir, error);
    if (!folder) return false;
    job.directory = *folder;
  }
  // The exporters table supplies the switches, so a new exporter needs no change here.
  for (const Exporter& e : exporters) {
    if (a.has(e.option)) job.exports.choose(e.option);
  }
  if (const auto jobs = a.value("--jobs")) {
    const auto v = cli::count_value("--jobs", *jobs, error);
    if (!v) return false;
    job.jobs = *v;
  }
  if (const auto block = a.value("--block")) {
    const auto v = cli::count_value("--block", *block, error);
    if (!v) return false;
    job.choice.block = *v;
  }
  job.quiet = a.has("--quiet");
  job.json = a.has("--json");
  job.inputs = a.operands;
  // Checked last, so a faulty option is reported before the lack of files.
  if (job.inputs.empty()) {
    error = "no input files";
    return false;
  }
  return true;
}

// The output name of an input: its name without folder and last extension,
// and ".bpd".
std::string output_of(const std::string& input) {
  // Only the last extension goes: data/scan.01.spc becomes scan.01.bpd. Inputs from different
  // folders, or with different extensions, can end up with the same name, which is why
  // outputs_apart exists.
  return std::filesystem::path(platform::native_path(input)).stem().string() + ".bpd";
}

// Where the job writes: its output folder inside its own.
std::string output_folder(const Job& job) {
  // Without --output this is the job's own folder.
  return job.directory.empty() ? job.folder : platform::join_path(job.folder, job.directory);
}

// `name` inside the output folder, as the user sees it.
std::string shown_in(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  // A folder given with its separator does not get a second one: both out and out/ lead to
  // out/a.bpd.
  if (directory.back() == '/' || directory.back() == '\\') return directory + name;
  return directory + "/" + name;
}

// Gives different spellings of a path one form, so /d/./a/../b becomes /d/b. The tidying is done
// on the text alone, without looking at the disk. When the absolute path cannot be found, the name
// is used as it is.
std::string absolute_of(const std::string& name) {
  std::error_code error;
  const auto p = std::filesystem::absolute(platform::native_path(name), error);
  return error ? name : p.lexically_normal().string();
}

// Refuses two inputs that would be written to one output.
bool outputs_apart(const Job& job, std::string& error) {
  // Maps each output path to the first input that claimed it.
  std::map<std::string, std::string> seen;
  for (const std::string& input : job.inputs) {
    const std::string out = output_of(input);
    // The length is counted in bytes and includes ".bpd", which leaves 106 for the stem. It is
    // checked before run copies the name into an OutputName.
    if (out.size() > 110) {
      error = cli::quoted(input) + ": output name " + cli::quoted(out) + " is longer than 110 characters";
      return false;
    }
    // emplace leaves an existing entry alone, so `at` then points to the earlier input and the
    // message can name both. For example, a/x.spc and b/x.txt would both become x.bpd, and so
    // would one file listed twice.
    const auto [at, fresh] = seen.emplace(absolute_of(platform::join_path(job.folder, shown_in(job.directory, out))), input);
    if (!fresh) {
      error = cli::quoted(at->second) + " and " + cli::quoted(input) + " would both be written as " +
              cli::quoted(shown_in(job.directory, out));
      return false;
    }
  }
  return true;
}

// Only the numbers pass through the fixed buffer. The names are joined as strings, so a long path
// is not cut short.
std::string file_line(const std::string& input, const FileOutcome& o, const std::string& output) {
  char text[200];
  std::snprintf(text, sizeof text, ": %d points, %.4f to %.4f cm-1 -> %d points, %.4f to %.4f cm-1: ",
                o.input_points, o.input_first, o.input_last, o.output_points, o.output_first,
                o.output_last);
  return input + text + output;
}

// The file's line as JSON: what was read and what was written.
std::string file_json(const std::string& input, const FileOutcome& o, const std::vector<std::string>& written) {
  std::string j = "{\"file\": " + json_string(input) + ", \"input_points\": " + std::to_string(o.input_points) +
                  ", \"input_first\": " + json_number(o.input_first) + ", \"input_last\": " +
                  json_number(o.input_last) + ", \"points\": " + std::to_string(o.output_points) +
                  ", \"first\": " + json_number(o.output_first) + ", \"last\": " + json_number(o.output_last) +
                  ", \"written\": [";
  // The .bpd file comes first in the list, followed by the exports.
  for (std::size_t k = 0; k < written.size(); ++k) {
    if (k > 0) j += ", ";
    j += json_string(written[k]);
  }
  return j + "]}";
}

class Reduction final : public ListRun {
 public:
  Reduction(const Job& job, console::ConsoleIo& io)
      : job_(job), io_(io), output_folder_(output_folder(job)), tidying_(waiting_notice(io)) {}

  // Reduces every file not marked bad; returns how many failed.
  int run(const std::vector<bool>& bad) {
    const FileTask task{job_.settings, output_folder_, job_.exports, core::max_points, !job_.window_given,
                        true, true, job_.choice};
    // The lists and the failure count are never reset, so an object serves for one run. `bad`
    // needs an entry for each input.
    for (std::size_t i = 0; i < job_.inputs.size(); ++i) {
      if (bad[i]) continue;
      todo_.push_back(i);
      opened_.push_back(absolute_of(platform::join_path(job_.folder, job_.inputs[i])));
      OutputName out;
      core::fill_field(out, output_of(job_.inputs[i]));
      outputs_.push_back(out);
    }
    // The total counts the queued files only, without the missing ones.
    ProgressLine progress(io_, static_cast<int>(todo_.size()), !job_.quiet && !job_.json);
    // Points to a local object, so it is valid only until run returns. The callbacks that use it
    // come from the call below.
    progress_ = &progress;
    commit_in_list_order(task, static_cast<int>(todo_.size()), job_.jobs, *this);
    return failed_;
  }

 private:
  bool start(Pipeline& pipeline, int index) override {
    const auto at = static_cast<std::size_t>(index);
    const std::string& input = job_.inputs[todo_[at]];
    // The file is opened under its absolute name, but the request also carries the name the user
    // gave, for messages.
    pipeline.start(index, FileRequest{opened_[at], input, outputs_[at]},
                   result_files(job_.exports, output_of(input)));
    return true;
  }

  void commit(Slot& slot) override {
    const auto at = static_cast<std::size_t>(slot.index);
    commit_file(todo_[at], opened_[at], slot.outcome);
  }

  // The position plus one is the number of files done only because results are committed in list
  // order.
  void committed(Pipeline& /*pipeline*/, const Slot& slot) override { progress_->update(slot.index + 1); }

  // Puts a failure into the user's terms and counts it. With a.spc opened as /d/a.spc, the reason
  // "/d/a.spc: not readable" first becomes "a.spc: not readable" and then "not readable", since
  // complain_about is given the name separately.
  void fail(const std::string& input, const std::string& opened, std::string reason) {
    // Reports name the file as it was opened: show it as it was given.
    // One pass, each search starting after the last replacement: the input's
    // name may hold the opened name (or be it).
    if (!opened.empty()) {
      std::string shown;
      // The search starts here for each new match and must move on each time. An empty opened name
      // is kept out above, because it would be found again at the same place without end.
      std::size_t from = 0;
      for (std::size_t at; (at = reason.find(opened, from)) != std::string::npos; from = at + opened.size())
        shown.append(reason, from, at - from).append(input);
      // Adds what follows the last match, or the whole reason when there was none.
      reason = shown.append(reason, from, std::string::npos);
    }
    if (reason.starts_with(input + ": ")) reason.erase(0, input.size() + 2);
    progress_->clear();
    complain_about(io_, input, reason);
    ++failed_;
  }

  // Goes from warnings to failure to publishing to the report, and the file's line is printed only
  // once its outputs are in place.
  void commit_file(std::size_t i, const std::string& opened, FileOutcome& o) {
    const std::string& input = job_.inputs[i];
    // Warnings are shown whatever the outcome, with -q too.
    if (!o.warnings.empty()) progress_->clear();
    for (const std::string& w : o.warnings) complain_about(io_, input, "warning: " + w);
    // Leaves before anything is published, so a failed reduction puts no file in place.
    if (o.failure) return fail(input, opened, failure_reason(o.failure));
    const std::string bpd = output_of(input);
    // The two lists run in step, with the .bpd file first. publish_set gives back a position in
    // `set`, which then finds the matching entry in `names`.
    std::vector<platform::OutFile*> set{&o.output};
    std::vector<std::string> names{bpd};
    for (int k = 0; k < o.exports.count; ++k) {
      set.push_back(&o.exports.files[static_cast<std::size_t>(k)].file);
      names.push_back(o.exports.files[static_cast<std::size_t>(k)].name);
    }
    // Lives to the end of the function, so it still exists while the set is published.
    platform::FolderLock lock;
    for (const platform::LeftFile& left :
         tidying_.before_writing(platform::join_path(job_.folder, shown_in(job_.directory, bpd)), lock)) {
      progress_->clear();
      complain_about(io_, left.name, left_reason(left));
    }
    std::size_t at = 0;
    const platform::IoStatus placed = platform::publish_set(set.data(), set.size(), at);
    // Cleared whether or not publishing worked, and only after the loop above has used it to
    // collect the files.
    o.exports.count = 0;
    if (placed != platform::IoStatus::ok) {
      // The status is wrapped as an exception so that its wording comes from failure_reason, as it
      // does for a failed reduction. The message names the one file of the set that could not be
      // placed.
      return fail(input, opened,
                  failure_reason(std::make_exception_ptr(
                                     core::write_error(placed, shown_in(job_.directory, names[at])))));
    }
    std::vector<std::string> shown;
    for (const std::string& name : names) shown.push_back(shown_in(job_.directory, name));
    if (job_.json) {
      io_.write_out(file_json(input, o, shown) + "\n");
      return;
    }
    std::string written = shown[0];
    for (std::size_t k = 1; k < shown.size(); ++k) written += ", " + shown[k];
    if (job_.quiet) return;
    progress_->clear();
    io_.write_out(file_line(input, o, written) + "\n");
  }

  const Job& job_;
  console::ConsoleIo& io_;
  const std::string output_folder_;
  // The files reduced, as indexes into the job's inputs, with the names
  // each is opened and written under.
  std::vector<std::size_t> todo_;
  std::vector<std::string> opened_;
  std::vector<OutputName> outputs_;
  // Null until run sets it, so fail and the callbacks must not be called before that.
  ProgressLine* progress_ = nullptr;
  FolderTidying tidying_;
  // Covers the queued files only; run_reduce adds the missing inputs.
  int failed_ = 0;
};

}  // namespace

// The check on the output names needs the folder and the inputs, so it follows the reading of the
// options.
bool read_reduce_job(const cli::Arguments& given, ReduceJob& job, std::string& error) {
  return read_options(given, job, error) && outputs_apart(job, error);
}

int run_reduce(const ReduceJob& job, console::ConsoleIo& io) {
  // Missing inputs are reported and marked before any work begins, and the marks keep them out of
  // the queue.
  const std::vector<bool> bad = report_missing(io, job.inputs, job.folder);
  int failed = static_cast<int>(std::count(bad.begin(), bad.end(), true));
  // With no input left, the job ends before an output folder is made.
  if (failed == static_cast<int>(job.inputs.size())) return 1;

  if (!job.directory.empty()) {
    std::error_code made;
    // A folder that already exists is no error here, and missing parent folders are made as well.
    std::filesystem::create_directories(platform::native_path(output_folder(job)), made);
    if (made) {
      complain_about(io, job.directory, "cannot make the folder: " + made.message());
      return 1;
    }
  }
  core::fpclear();
  Reduction reduction(job, io);
  // Missing inputs and failed reductions add up, so one of either is enough for status 1.
  failed += reduction.run(bad);
  return failed > 0 ? 1 : 0;
}

int reduce_verb(std::span<const std::string_view> args, console::ConsoleIo& io) {
  cli::Arguments a;
  const std::vector<cli::OptionSpec> options = reduce_options();
  // A value means that the command line has already been answered, and it is the status to return.
  if (const auto done = parse_verb_command_line(io, "reduce", options, args, help_text(options), a)) return *done;
  ReduceJob job;
  std::string error;
  if (!read_reduce_job(a, job, error)) return refuse_command_line(io, "reduce", error);
  return run_reduce(job, io);
}

}  // namespace app
