// The match command: which resolution, apodization and shift make the
// reference look like the measured spectrum; prints the table and the
// verdict, writes the matched reference and the job that makes it again.
#include "app/verbs/verb_jobs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/batch/output_name.h"
#include "app/batch/run_parameters.h"
#include "app/batch/value_reader.h"
#include "app/files/file_work.h"
#include "app/files/folder_tidying.h"
#include "app/verbs/fit_report.h"
#include "app/verbs/loaded_spectrum.h"
#include "app/verbs/match_json.h"
#include "app/verbs/progress_line.h"
#include "app/verbs/verb_support.h"
#include "core/capacity.h"
#include "core/errors.h"
#include "core/file_errors.h"
#include "core/fp_guard.h"
#include "core/spectrum.h"
#include "core/text_field.h"
#include "exports/match_plot.h"
#include "exports/text_util.h"
#include "fit/fine_reduction.h"
#include "fit/job_shift.h"
#include "fit/match.h"
#include "platform/platform.h"
#include "transform/apodization.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// "value ± error" with the error to two significant digits and the value
// to the same decimal place; held parameters show their value alone.
std::string with_error(double v, double e, bool held) {
  if (held) return exports::shortest_fixed(v) + " (held)";
  if (!std::isfinite(e) || !(e > 0.0)) return formatted("%.6g", v) + " ± ?";
  const int decimals = std::clamp(1 - static_cast<int>(std::floor(std::log10(e))), 0, 9);
  return exports::fixed(v, decimals) + " ± " + exports::fixed(e, decimals);
}

std::string resolution_cell(const fit::ApodizationFit& w) {
  std::string res = with_error(w.resolution, w.resolution_error, false);
  if (w.resolution_step > 0.0)
    res = formatted("%.4f", w.resolution) + " (step " + formatted("%.2g", w.resolution_step) + ")";
  if (w.resolution_at_bound) res += " [bound]";
  return res;
}

// The table of every window's fit: each cell made first, each column as
// wide as its widest cell and two spaces apart, so that no digits run
// together. A window without a fit shows its reason.
std::string table(const fit::MatchResult& r, const cli::MatchArguments& o) {
  const bool stretch = r.stretch_max > r.stretch_min;
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"apodization", "resolution/cm-1", "centre shift/cm-1"});
  if (stretch) rows.back().push_back("stretch");
  std::vector<const transform::InstrumentParameter*> shapes;
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    if (!shows(r, p)) continue;
    shapes.push_back(&p);
    rows.back().push_back(parameter_heading(p));
  }
  rows.back().insert(rows.back().end(), {"scale", "baseline", "RMS residual", "R^2", ""});
  std::vector<std::string> failures(r.fits.size());
  for (std::size_t i = 0; i < r.fits.size(); ++i) {
    const fit::ApodizationFit& w = r.fits[i];
    std::vector<std::string> row{apodization_label(w.apodization)};
    if (w.failed()) {
      failures[i] = "no fit: " + w.failure;
      rows.push_back(row);
      continue;
    }
    row.push_back(resolution_cell(w));
    std::string sh = with_error(w.centre_shift, w.centre_shift_error, !(r.shift_max > r.shift_min) && !stretch);
    if (w.shift_at_bound) sh += " [bound]";
    row.push_back(sh);
    if (stretch) {
      std::string st = w.stretch_error > 0.0 && std::isfinite(w.stretch_error)
                           ? formatted("%.3e", w.stretch) + " ± " + formatted("%.1e", w.stretch_error)
                           : formatted("%.3e", w.stretch) + " ± ?";
      if (w.stretch_at_bound) st += " [bound]";
      row.push_back(st);
    }
    for (const transform::InstrumentParameter* p : shapes) row.push_back(parameter_cell(r, w, *p, false));
    row.push_back(with_error(w.scale, w.scale_error, !o.fit.fit_scale));
    row.push_back(with_error(w.baseline, w.baseline_error, o.fit.baseline_degree < 0));
    row.push_back(formatted("%.3e", w.rms));
    row.push_back(formatted("%.6f", w.r_squared));
    row.push_back(i == r.best ? "best" : "");
    rows.push_back(row);
  }
  std::vector<std::size_t> width(rows[0].size(), 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && !failures[i - 1].empty()) continue;
    for (std::size_t c = 0; c < rows[i].size(); ++c)
      width[c] = std::max(width[c], columns_of(rows[i][c]));
  }
  std::string t;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string line;
    for (std::size_t c = 0; c < rows[i].size(); ++c) {
      line += rows[i][c];
      if (c + 1 < rows[i].size())
        line.append(width[c] + 2 - columns_of(rows[i][c]), ' ');
    }
    if (i > 0 && !failures[i - 1].empty()) {
      line.append(width[0] + 2 - columns_of(rows[i][0]), ' ');
      line += failures[i - 1];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    t += line + "\n";
  }
  return t;
}

// The verdict: how far the reference explains the spectrum (when not fully:
// a line of its own that points at what remains), then which apodization.
std::string verdict(const fit::MatchResult& r) {
  const fit::ApodizationFit& b = r.fits[r.best];
  const std::string best = apodization_label(b.apodization);
  std::string v;
  std::size_t fitted = 0;
  for (const fit::ApodizationFit& w : r.fits) fitted += w.failed() ? 0 : 1;
  const std::string evidence = "evidence " + formatted("%.1f", r.evidence) + " over " +
                               formatted("%.0f", r.independent_points) + " independent points";
  const std::string explains = formatted("%.1f", 100.0 * b.r_squared) + " % of the measured variation";
  const auto r2 = [](double v) { return formatted("%g", v); };
  const fit::Grade grade = fit::grade_of(b.r_squared);
  switch (grade) {
    case fit::Grade::none:
      v = "Verdict: no match. The best fit (" + best + ") explains only " + explains + " (R^2 below " +
          r2(fit::weak_r_squared) +
          "): the reference does not describe this spectrum, and no window is claimed.\n";
      break;
    case fit::Grade::weak:
      v = "Verdict: a weak resemblance. The best fit (" + best + ") explains " + explains + " (R^2 " +
          r2(fit::weak_r_squared) + " to " + r2(fit::partial_r_squared) +
          "): too little to claim the substance (a related molecule, or this one under much else), "
          "and no window is claimed; " +
          what_remains(b) + ".\n";
      break;
    case fit::Grade::partial:
      v = "Verdict: a partial match. The reference explains " + explains + " (R^2 " +
          r2(fit::partial_r_squared) + " to " + r2(fit::close_r_squared) +
          "): likely the substance, with something the model lacks; " + what_remains(b) + ".\n";
      break;
    case fit::Grade::close:
      v = "Verdict: a close match. The reference explains " + explains + " (R^2 " +
          r2(fit::close_r_squared) + " to " + r2(fit::full_r_squared) + "); " + what_remains(b) +
          ".\n";
      break;
    case fit::Grade::full:
      break;
  }
  // Which apodization: its own verdict line when the reference explains the
  // spectrum fully, a second line after the grade otherwise.
  const std::string head = grade == fit::Grade::full ? "Verdict: " : "Apodization: ";
  switch (r.verdict) {
    case fit::Verdict::poor:
      break;
    case fit::Verdict::ambiguous:
      v += head + best + " and " + apodization_label(r.fits[r.runner_up].apodization) +
           " cannot be told apart: their residuals differ by no more than the noise and the "
           "misfit allow (" +
           evidence + ", needs more than 10).\n";
      break;
    case fit::Verdict::clear:
      if (fitted == 1 && r.fits.size() == 1) {
        v += head + best + " fitted (only this window was tried).\n";
      } else if (fitted == 1) {
        v += head + best + " is the only window with a fit; the others failed.\n";
      } else {
        v += head + best + " fits best; the runner-up, " +
             apodization_label(r.fits[r.runner_up].apodization) + ", is ruled out (" + evidence +
             ", more than 10).\n";
      }
      break;
  }
  if (b.resolution_at_bound) {
    v += "Note: the best resolution lies on an end of the range searched (" +
         formatted("%.4g", r.resolution_min) + " to " + formatted("%.4g", r.resolution_max) +
         " cm-1); widen it with --resolution MIN:MAX.\n";
  }
  if (b.shift_at_bound && r.shift_min == -r.shift_max) {
    v += "Note: the best centre shift lies on an end of the range searched (+-" + formatted("%g", r.max_shift) +
         " cm-1); widen it with --max-shift S.\n";
  } else if (b.shift_at_bound) {
    v += "Note: the best centre shift lies on an end of the range searched (" + formatted("%g to ", r.shift_min) +
         formatted("%g", r.shift_max) + " cm-1); widen it with --shift MIN:MAX.\n";
  }
  if (b.stretch_at_bound) {
    v += "Note: the best stretch lies on an end of the range searched (" +
         formatted("%g", r.stretch_min) + " to " + formatted("%g", r.stretch_max) +
         "); widen it with --stretch MIN:MAX.\n";
  }
  for (std::string note : line_shape_bound_notes(r, b)) {
    note[0] = static_cast<char>(note[0] - 'a' + 'A');
    v += "Note: " + note + "\n";
  }
  return v;
}

// The parameter file that reduces `reference` with the best settings.
std::string job_file(const std::string& reference, const fit::ApodizationFit& w, double shift, double lo,
                     double hi) {
  return "1          number of files\r\n" + reference + "\r\n.\r\n" +
         "0          resolution adjustment (1 = adjust)\r\n" +
         exports::shortest_fixed(w.resolution) + "     resolution, cm-1\r\n" +
         exports::shortest_fixed(shift) + "     shift, cm-1\r\n" + std::to_string(w.apodization) +
         "          apodization 0.." + std::to_string(transform::apodization_count - 1) + " (" +
         apodization_label(w.apodization) + ")\r\n" +
         exports::shortest_fixed(lo) + "     lower limit, cm-1\r\n" + exports::shortest_fixed(hi) +
         "     upper limit, cm-1\r\n" + "0          scaling flag\r\n";
}

// The reference's name as the job in `dir` gives it: relative to `dir`
// where it can be, else absolute.
std::string job_reference(const std::string& reference, const fs::path& dir) {
  std::error_code error;
  std::string name = fs::relative(fs::absolute(reference), fs::absolute(dir), error).generic_string();
  if (error || name.empty()) name = fs::absolute(reference).generic_string();
  return name;
}

// The most characters a job's file name holds (its name field).
constexpr std::size_t job_name_characters = 50;

// A name in `dir` for a copy of `reference` that the job can hold: its own
// file name, blanks made underscores and the stem cut to fit; a name the
// job's output or the match's other files would take, or a different file
// already in `dir`, is avoided by a number after the stem.
std::string copy_name(const std::string& reference, const fs::path& dir, const std::string& reference_bytes) {
  const fs::path given = fs::path(platform::native_path(reference)).filename();
  std::string stem = given.stem().string();
  std::string extension = given.extension().string();
  std::string lower = extension;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A copy named NAME.bpd would be the job's own output: SPC is read by any
  // other extension.
  if (lower == ".bpd") extension = ".spc";
  if (extension.size() > 10) extension.clear();
  std::replace(stem.begin(), stem.end(), ' ', '_');
  if (stem.empty()) stem = "reference";
  for (int k = 1; k < 1000; ++k) {
    std::string suffix;
    if (k > 1) suffix.append("-").append(std::to_string(k));
    const std::size_t room = job_name_characters - extension.size() - suffix.size();
    const std::string name = stem.substr(0, room) + suffix + extension;
    const std::string taken_stem = fs::path(name).stem().string();
    if (name == "varnetto.dat" || name == taken_stem + "-match.csv" || name == taken_stem + "-match.svg") continue;
    std::error_code error;
    if (!fs::exists(dir / name, error)) return name;
    platform::InFile there;
    std::string bytes;
    if (there.open((dir / name).string()) == platform::OpenStatus::ok &&
        there.read_all(bytes) == platform::IoStatus::ok && bytes == reference_bytes) {
      return name;
    }
  }
  throw core::ArgumentError("no free name for a copy of the reference in " + dir.string());
}

// The bytes of the reference `name` at `path`, for its copy beside the job.
std::string file_bytes(const std::string& path, const std::string& name) {
  platform::InFile file;
  const platform::OpenStatus opened = file.open(platform::native_path(path));
  if (opened != platform::OpenStatus::ok) throw core::open_error(opened, name);
  std::string bytes;
  if (file.read_all(bytes) != platform::IoStatus::ok) {
    throw core::FileError(name, core::FileError::Operation::read, core::FileError::Cause::read_failed);
  }
  return bytes;
}

// Reduces the reference as the job `job_text` in `directory` does, by the
// parameter-file run's own code, to a temporary file in `out`. `opened`
// (not empty) is where the reference is read from instead of the job's
// name for it: the original of a copy not yet in place.
void compute_job(const std::string& directory, const std::string& job_text, const std::string& opened,
                 std::string& output, FileOutcome& out) {
  auto params = std::make_unique<RunParameters>();
  ValueReader reader;
  reader.open_text("varnetto.dat", job_text);
  read_parameters(reader, *params);
  const std::string_view field = core::view(params->input_names[0]);
  FileRequest request{opened.empty() ? std::string(core::trim_blanks(field)) : opened, field, OutputName{}};
  make_output_name(core::view(params->output_folder), field, request.output);
  output = std::string(core::trim_blanks(core::view(request.output)));
  const FileTask task{params->settings, directory, ExportChoice{}, core::max_points, false};
  auto storage = std::make_unique<WorkerStorage>(core::max_points);
  core::fpclear();
  compute_file(task, request, *storage, out);
}


int fail(console::ConsoleIo& io, const std::string& what) {
  io.write_err("ftsdegrade match: " + what + "\n");
  return 1;
}

// What the match prints: the spectra, what was searched, the table, the
// best fit and the verdict.
std::string report(const cli::MatchArguments& o, const LoadedSpectrum& ref, const LoadedSpectrum& meas,
                   const fit::MatchResult& r) {
  const fit::ApodizationFit& b = r.fits[r.best];
  std::string out = "Reference: " + o.reference + " (" + std::to_string(ref.x.size()) + " points, " +
                    formatted("%.4f", ref.x.front()) + " to " + formatted("%.4f", ref.x.back()) +
                    " cm-1, every " + formatted("%.6g", ref.spacing) + " cm-1)\n";
  out += measured_line(o.measured, meas.x.size(), r);
  std::string baseline = "none";
  if (r.baseline_degree >= 0)
    baseline = r.baseline_degree == 0 ? "a constant"
                                       : "a polynomial of degree " + std::to_string(r.baseline_degree) +
                                             " (its value at the window's centre below)";
  out += searched_line(r) + "\nModel:     measured = " +
         (o.fit.model == fit::Model::linear ? std::string("scale * reduced reference")
                   : std::string("-log10(reduction of 10^(-scale * reference))")) +
         " + baseline, at measured wavenumber (1 + stretch) * reference's + shift; baseline " + baseline +
         "\n" + scale_line(r) + "\n\n";
  out += table(r, o) + "\n";
  out += "Best: " + apodization_label(b.apodization) + ", resolution " + formatted("%.5f", b.resolution) +
         " cm-1, centre shift " + formatted("%+.5f", b.centre_shift) + " cm-1 (shift at 0 cm-1 " +
         formatted("%+.5f", b.shift) + "), stretch " + formatted("%+.4e", b.stretch) +
         ", scale " + formatted("%.5f", b.scale) + ", baseline " + formatted("%+.5f", b.baseline) +
         " (RMS residual " + formatted("%.3e", b.rms) + ", R^2 " + formatted("%.6f", b.r_squared) + ", " +
         std::to_string(r.reductions) + " reductions)\n";
  return out + verdict(r);
}

// The match's files in the folder -o DIR: the job that makes the matched
// reference, that reference as the job makes it, and on request the table
// and plot of the fit. Every one is made complete before any is put in
// place; then they go in place as one set.
class MatchFiles {
 public:
  MatchFiles(const cli::MatchArguments& o, console::ConsoleIo& io, std::string report)
      : o_(o), io_(io), dir_(platform::native_path(platform::join_path(o.folder, o.directory))),
        shown_dir_(platform::native_path(o.directory)), out_(std::move(report)),
        outcome_(std::make_unique<FileOutcome>()) {}

  // Writes the files and prints the report; returns the exit status. The
  // job names the reference by its path from the folder; where that is
  // longer than a job's name holds, a copy of the reference goes beside
  // the job, one of the set, and the job names the copy.
  int write(const LoadedSpectrum& ref, const LoadedSpectrum& meas, const fit::MatchResult& r,
            fit::FineReduction& work) {
    const fit::ApodizationFit& b = r.fits[r.best];
    if (!make_folder()) return fail("cannot make the folder " + o_.directory);
    const std::string reference_path = platform::join_path(o_.folder, o_.reference);
    std::string reference = job_reference(reference_path, dir_);
    std::string copied;
    std::string reference_bytes;
    if (reference.size() > job_name_characters) {
      try {
        reference_bytes = file_bytes(reference_path, o_.reference);
        reference = copy_name(o_.reference, dir_, reference_bytes);
      } catch (const core::Error& e) {
        return fail(e.what());
      }
      copied = "Copied " + o_.reference + " to " + (shown_dir_ / reference).generic_string() +
               ", which the job names: its path from " + o_.directory + " is longer than the " +
               std::to_string(job_name_characters) + " characters a job's file name holds\n";
    }
    const std::string opened =
        copied.empty() ? std::string() : fs::absolute(platform::native_path(reference_path)).string();
    const double shift = fit::job_shift(b, r.window_low, r.window_high, ref.spacing, work);
    const std::string job_text = job_file(reference, b, shift, r.window_low, r.window_high);
    std::string written;
    compute_job(platform::join_path(o_.folder, o_.directory), job_text, opened, written, *outcome_);
    if (outcome_->failure) return fail(job_failure(written));
    std::replace(written.begin(), written.end(), '\\', '/');
    if (written.rfind("./", 0) == 0) written.erase(0, 2);
    std::string wrote = copied + "Wrote " + (shown_dir_ / written).string() + " (the matched reference) and " +
                        (shown_dir_ / "varnetto.dat").string() + " (ftsdegrade -C " + o_.directory +
                        " makes it again; its shift, " + formatted("%+.5f", shift) +
                        " cm-1, places the job's output where the fit placed it)";
    if (b.stretch != 0.0) {
      const double ends = std::fabs(b.stretch) * 0.5 * (r.window_high - r.window_low);
      wrote += "; a job cannot stretch the wavenumber scale, so its output is placed right at the "
               "window's centre and up to " +
               formatted("%.3g", ends) + " cm-1 off at its ends";
    }
    wrote += "\n";
    set_ = {&outcome_->output, &job_};
    names_ = {written, "varnetto.dat"};
    try {
      if (!copied.empty()) {
        prepare_text_file(dir_ / reference, reference_bytes, copy_file_);
        set_.insert(set_.begin(), &copy_file_);
        names_.insert(names_.begin(), reference);
      }
      prepare_text_file(dir_ / "varnetto.dat", job_text, job_);
      if (o_.plot || o_.csv) wrote += prepare_fit_files(fs::path(written).stem().string(), ref, meas, r, work);
    } catch (const core::Error& e) {
      return fail(e.what());
    } catch (const std::bad_alloc&) {
      return fail("not enough memory");
    }
    if (const auto failed = place()) return *failed;
    out_ += wrote;
    io_.write_out(o_.json ? match_json(r, MatchJsonExtras{shift, verdict(r)}) + "\n" : out_);
    return 0;
  }

 private:
  // Ends the match after the fit: the report (without --json), nothing
  // put in place, and a folder the match made removed again.
  int fail(const std::string& why) {
    if (!o_.json) io_.write_out(out_);
    outcome_->output.discard();
    for (platform::OutFile* f : {&job_, &csv_file_, &plot_file_, &copy_file_}) f->discard();
    if (made_folder_) {
      std::error_code ignored;
      fs::remove(dir_, ignored);  // only while empty
    }
    return app::fail(io_, why);
  }

  bool make_folder() {
    std::error_code error;
    if (fs::is_directory(dir_, error)) return true;
    fs::create_directories(dir_, error);
    made_folder_ = fs::is_directory(dir_, error);
    return made_folder_;
  }

  // Why the job that makes the matched reference failed; a failure to
  // write its output names it inside the folder, not as the job names it
  // (".\NAME.bpd").
  std::string job_failure(const std::string& written) const {
    std::string why = failure_reason(outcome_->failure);
    if (!outcome_->failed_writing) {
      return "the job that makes the matched reference in " + o_.directory + " failed: " + why;
    }
    if (const std::size_t at = why.find(written); at != std::string::npos) {
      std::string shown = written;
      std::replace(shown.begin(), shown.end(), '\\', '/');
      if (shown.rfind("./", 0) == 0) shown.erase(0, 2);
      why.replace(at, written.size(), (shown_dir_ / shown).string());
    }
    return why;
  }

  // The CSV and plot of the fit that were asked for, complete in their
  // temporary files; returns their "Wrote" lines.
  std::string prepare_fit_files(const std::string& stem, const LoadedSpectrum& ref, const LoadedSpectrum& meas,
                                const fit::MatchResult& r, fit::FineReduction& work) {
    const fit::ApodizationFit& b = r.fits[r.best];
    // The matched model at the measured points.
    std::vector<double> xs, ms;
    for (std::size_t i = 0; i < meas.x.size(); ++i) {
      if (meas.x[i] >= r.window_low && meas.x[i] <= r.window_high) {
        xs.push_back(meas.x[i]);
        ms.push_back(meas.y[i]);
      }
    }
    std::vector<double> d(xs.size());
    fit::matched_model(ref.x, ref.y, ref.spacing, r, b, xs, d, work);
    std::string wrote;
    if (o_.csv) {
      std::string csv = "wavenumber_cm-1,measured,matched,residual\n";
      for (std::size_t i = 0; i < xs.size(); ++i) {
        csv += exports::shortest(xs[i]) + "," + exports::shortest(ms[i]) + "," + exports::shortest(d[i]) +
               "," + exports::shortest(ms[i] - d[i]) + "\n";
      }
      wrote += prepare_beside(stem + "-match.csv", csv, csv_file_);
    }
    if (o_.plot) {
      exports::MatchPlotText text;
      text.title = fs::path(o_.measured).filename().string() + " against " +
                   fs::path(o_.reference).filename().string();
      text.settings = apodization_label(b.apodization) + ", resolution " + formatted("%.4f", b.resolution) +
                      " cm-1, centre shift " + formatted("%+.4f", b.centre_shift) + " cm-1, stretch " +
                      formatted("%+.3e", b.stretch) + ", scale " + formatted("%.4f", b.scale) + ", baseline " +
                      formatted("%+.4f", b.baseline) + ", R^2 " + formatted("%.5f", b.r_squared);
      wrote += prepare_beside(stem + "-match.svg", exports::match_plot(xs, ms, d, text), plot_file_);
    }
    return wrote;
  }

  // `text` complete in the temporary file of `name` in the folder, one of
  // the set; returns its "Wrote" line.
  std::string prepare_beside(const std::string& name, const std::string& text, platform::OutFile& file) {
    prepare_text_file(dir_ / name, text, file);
    set_.push_back(&file);
    names_.push_back(name);
    return "Wrote " + (shown_dir_ / name).string() + "\n";
  }

  // Puts the set in place; the exit status when that fails.
  std::optional<int> place() {
    FolderTidying tidying(waiting_notice(io_));
    platform::FolderLock lock;
    for (const platform::LeftFile& left : tidying.before_writing((dir_ / "varnetto.dat").string(), lock)) {
      io_.write_err("ftsdegrade match: " + left.name + ": " + left_reason(left) + "\n");
    }
    std::size_t at = 0;
    const platform::IoStatus placed = platform::publish_set(set_.data(), set_.size(), at);
    if (placed != platform::IoStatus::ok) {
      return fail(core::write_error(placed, (shown_dir_ / names_[at]).string()).what());
    }
    return std::nullopt;
  }

  const cli::MatchArguments& o_;
  console::ConsoleIo& io_;
  const fs::path dir_;        // the folder written into
  const fs::path shown_dir_;  // that folder as given
  std::string out_;  // the report printed
  bool made_folder_ = false;
  std::unique_ptr<FileOutcome> outcome_;  // the matched reference
  platform::OutFile job_, csv_file_, plot_file_, copy_file_;
  std::vector<platform::OutFile*> set_;  // what is put in place, in order
  std::vector<std::string> names_;       // their names in the folder
};

}  // namespace

int run_match(const cli::MatchArguments& o, console::ConsoleIo& io) {
  try {
    const LoadedSpectrum ref = load_absorbance(o.folder, o.reference, io, o.reference_block);
    const LoadedSpectrum meas = load_absorbance(o.folder, o.measured, io, o.block);
    if (ref.x.size() < 2) return fail(io, o.reference + " holds fewer than two points");
    fit::FineReduction work;
    ElapsedLine progress(io, "matching", !o.quiet && !o.json);
    const fit::MatchResult r = fit::match(ref.x, ref.y, ref.spacing, meas.x, meas.y, o.fit, work);
    progress.stop();
    warn_of_clamped(io, o.reference, work.clamped());
    MatchFiles files(o, io, report(o, ref, meas, r));
    return files.write(ref, meas, r, work);
  } catch (const core::Error& e) {
    return fail(io, e.what());
  } catch (const std::bad_alloc&) {
    return fail(io, "not enough memory");
  }
}

}  // namespace app
