#include "app/match_command.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/loaded_spectrum.h"
#include "app/match_json.h"
#include "app/file_work.h"
#include "app/folder_tidying.h"
#include "app/output_name.h"
#include "app/run_parameters.h"
#include "app/value_reader.h"
#include "app/verb_support.h"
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
#include "readers/file_spectrum.h"
#include "app/spectrum_file.h"
#include "app/verb_support.h"
#include "reduce/ascend.h"
#include "transform/apodization.h"

namespace app {

namespace {

namespace fs = std::filesystem;

std::string fmt(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// "value ± error" with the error to two significant digits and the value
// to the same decimal place; held parameters show their value alone.
std::string with_error(double v, double e, bool held, int width) {
  std::string s;
  if (held) {
    s = exports::shortest_fixed(v) + " (held)";
  } else if (!std::isfinite(e) || !(e > 0.0)) {
    s = fmt("%.6g", v) + " ± ?";
  } else {
    const int decimals = std::clamp(1 - static_cast<int>(std::floor(std::log10(e))), 0, 9);
    s = exports::fixed(v, decimals) + " ± " + exports::fixed(e, decimals);
  }
  // ± is two bytes in UTF-8 and one column.
  const int columns = static_cast<int>(s.size()) - (held ? 0 : 1);
  if (columns < width) s.append(static_cast<std::size_t>(width - columns), ' ');
  return s;
}

std::string name_of(std::int32_t code) { return std::string(transform::apodization_name(code)); }

// Columns on screen of UTF-8 text: '±' is two bytes and one column.
std::size_t columns_of(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string resolution_cell(const fit::WindowFit& w) {
  std::string res = with_error(w.resolution, w.resolution_error, false, 0);
  if (w.resolution_step > 0.0)
    res = fmt("%.4f", w.resolution) + " (step " + fmt("%.2g", w.resolution_step) + ")";
  if (w.resolution_at_bound) res += " [bound]";
  return res;
}

// The table of every window's fit: each cell made first, each column as
// wide as its widest cell and two spaces apart, so that no digits run
// together. A window without a fit shows its reason.
std::string table(const fit::MatchResult& r, const cli::MatchOptions& o) {
  const bool stretch = r.stretch_max > r.stretch_min;
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"apodization", "resolution/cm-1", "shift/cm-1"});
  if (stretch) rows.back().push_back("stretch");
  rows.back().insert(rows.back().end(), {"scale", "baseline", "RMS residual", "R^2", ""});
  std::vector<std::string> failures(r.windows.size());
  for (std::size_t i = 0; i < r.windows.size(); ++i) {
    const fit::WindowFit& w = r.windows[i];
    std::vector<std::string> row{name_of(w.apodization)};
    if (w.failed()) {
      failures[i] = "no fit: " + w.failure;
      rows.push_back(row);
      continue;
    }
    row.push_back(resolution_cell(w));
    std::string sh = with_error(w.shift, w.shift_error, !o.shift, 0);
    if (w.shift_at_bound) sh += " [bound]";
    row.push_back(sh);
    if (stretch) {
      std::string st = w.stretch_error > 0.0 && std::isfinite(w.stretch_error)
                           ? fmt("%.3e", w.stretch) + " ± " + fmt("%.1e", w.stretch_error)
                           : fmt("%.3e", w.stretch) + " ± ?";
      if (w.stretch_at_bound) st += " [bound]";
      row.push_back(st);
    }
    row.push_back(with_error(w.scale, w.scale_error, !o.scale, 0));
    row.push_back(with_error(w.baseline, w.baseline_error, !o.baseline, 0));
    row.push_back(fmt("%.3e", w.rms));
    row.push_back(fmt("%.6f", w.r_squared));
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

std::string verdict(const fit::MatchResult& r) {
  const fit::WindowFit& b = r.windows[r.best];
  const std::string best = name_of(b.apodization);
  std::string v;
  std::size_t fitted = 0;
  for (const fit::WindowFit& w : r.windows) fitted += w.failed() ? 0 : 1;
  const std::string evidence = "evidence " + fmt("%.1f", r.evidence) + " over " +
                               fmt("%.0f", r.independent_points) + " independent points";
  switch (r.verdict) {
    case fit::Verdict::poor:
      v = "Verdict: no match. The best fit (" + best + ") explains only " +
          fmt("%.1f", 100.0 * b.r_squared) +
          " % of the measured variation (R^2 below 0.9): the reference does not describe this "
          "spectrum, and no window is claimed.\n";
      break;
    case fit::Verdict::ambiguous:
      v = "Verdict: " + best + " and " + name_of(r.windows[r.runner_up].apodization) +
          " cannot be told apart: their residuals differ by no more than the noise and the "
          "misfit allow (" +
          evidence + ", needs more than 10).\n";
      break;
    case fit::Verdict::clear:
      if (fitted == 1 && r.windows.size() == 1) {
        v = "Verdict: " + best + " fitted (only this window was tried).\n";
      } else if (fitted == 1) {
        v = "Verdict: " + best + " is the only window with a fit; the others failed.\n";
      } else {
        v = "Verdict: " + best + " fits best; the runner-up, " +
            name_of(r.windows[r.runner_up].apodization) + ", is ruled out (" + evidence +
            ", more than 10).\n";
      }
      break;
  }
  if (b.resolution_at_bound) {
    v += "Note: the best resolution lies on an end of the range searched (" +
         fmt("%.4g", r.resolution_min) + " to " + fmt("%.4g", r.resolution_max) +
         " cm-1); widen it with --resolution MIN:MAX.\n";
  }
  if (b.shift_at_bound) {
    v += "Note: the best shift lies on an end of the range searched (+-" + fmt("%g", r.max_shift) +
         " cm-1); widen it with --max-shift S.\n";
  }
  if (b.stretch_at_bound) {
    v += "Note: the best stretch lies on an end of the range searched (" +
         fmt("%g", r.stretch_min) + " to " + fmt("%g", r.stretch_max) +
         "); widen it with --stretch MIN:MAX.\n";
  }
  return v;
}

// The parameter file that reduces `reference` with the best settings.
std::string job_file(const std::string& reference, const fit::WindowFit& w, double shift, double lo,
                     double hi) {
  return "1          number of files\r\n" + reference + "\r\n.\r\n" +
         "0          resolution adjustment (1 = adjust)\r\n" +
         exports::shortest_fixed(w.resolution) + "     resolution, cm-1\r\n" +
         exports::shortest_fixed(shift) + "     shift, cm-1\r\n" + std::to_string(w.apodization) +
         "          apodization 0..6 (" + name_of(w.apodization) + ")\r\n" +
         exports::shortest_fixed(lo) + "     lower limit, cm-1\r\n" + exports::shortest_fixed(hi) +
         "     upper limit, cm-1\r\n" + "0          scaling flag\r\n";
}

// `text` complete in the temporary file of `path`, to be put in place with
// the rest of the results.
void prepare_text(const fs::path& path, const std::string& text, platform::OutFile& f) {
  const std::string name = path.string();
  const platform::OpenStatus opened = f.create(name);
  if (opened != platform::OpenStatus::ok) throw core::open_error(opened, name);
  platform::IoStatus s = f.write(text.data(), text.size());
  if (s == platform::IoStatus::ok) s = f.finish();
  core::check_written(s, name);
}

// The reference's name as the job in `dir` gives it: relative to `dir`
// where it can be, else absolute.
std::string job_reference(const std::string& reference, const fs::path& dir) {
  std::error_code error;
  std::string name = fs::relative(fs::absolute(reference), fs::absolute(dir), error).generic_string();
  if (error || name.empty()) name = fs::absolute(reference).generic_string();
  return name;
}

// Reduces the reference as the job `job_text` in `directory` does, by the
// parameter-file run's own code, to a temporary file in `out`.
void compute_job(const std::string& directory, const std::string& job_text, std::string& output,
                 FileOutcome& out) {
  auto params = std::make_unique<RunParameters>();
  ValueReader reader;
  reader.open_text("varnetto.dat", job_text);
  read_parameters(reader, *params);
  const std::string_view field = core::view(params->infile[0]);
  FileRequest request{std::string(core::trim_blanks(field)), field, OutputName{}};
  make_output_name(core::view(params->outdir), field, request.output);
  output = std::string(core::trim_blanks(core::view(request.output)));
  const FileTask task{*params, directory, ExportChoice{}, core::max_points, false};
  auto storage = std::make_unique<WorkerStorage>(core::max_points);
  core::fpclear();
  compute_file(task, request, *storage, out);
}

int fail(console::ConsoleIo& io, const std::string& what) {
  io.write_err("ftsdegrade match: " + what + "\n");
  return 1;
}

}  // namespace

bool is_all(std::string_view apodization) {
  return apodization.size() == 3 &&
         std::equal(apodization.begin(), apodization.end(), "all", [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

int run_match(const cli::MatchOptions& o, console::ConsoleIo& io) {
  try {
    fit::MatchOptions m;
    if (o.window) {
      m.window_low = o.window_low;
      m.window_high = o.window_high;
    }
    if (!is_all(o.apodization)) {
      m.apodization = transform::apodization_from_text(o.apodization);
      if (m.apodization < 0) return fail(io, "unknown apodization " + o.apodization);
    }
    if (o.resolution) {
      m.resolution_min = o.resolution_min;
      m.resolution_max = o.resolution_max;
    }
    m.fit_shift = o.shift;
    if (o.max_shift > 0.0) m.max_shift = o.max_shift;
    m.fit_stretch = o.stretch;
    if (o.stretch_range) {
      m.stretch_min = o.stretch_min;
      m.stretch_max = o.stretch_max;
    }
    m.fit_scale = o.scale;
    if (o.baseline_degree >= 0) m.baseline_degree = o.baseline_degree;
    if (!o.baseline) m.baseline_degree = -1;
    m.model = o.linear ? fit::Model::linear : fit::Model::absorbance;

    // The job names the reference in a field of 50 characters: a longer
    // name would be cut, and the job would fail.
    const fs::path dir = platform::native_path(o.directory);
    const std::string reference = job_reference(o.reference, dir);
    if (reference.size() > 50) {
      return fail(io, "the job cannot name the reference " + o.reference + ": its name from " + o.directory +
                          ", " + reference + ", is longer than the 50 characters a job's file name holds; "
                          "write the results nearer the reference (-o DIR) or move the reference nearer them");
    }
    bool made_folder = false;
    const LoadedSpectrum ref = load_absorbance(o.reference, io);
    const LoadedSpectrum meas = load_absorbance(o.measured, io);
    if (ref.x.size() < 2) return fail(io, o.reference + " holds fewer than two points");
    fit::FineReduction work;
    const fit::MatchResult r = fit::match(ref.x, ref.y, ref.spacing, meas.x, meas.y, m, work);
    const fit::WindowFit& b = r.windows[r.best];

    std::string out = "Reference: " + o.reference + " (" + std::to_string(ref.x.size()) +
                      " points, " + fmt("%.4f", ref.x.front()) + " to " +
                      fmt("%.4f", ref.x.back()) + " cm-1, every " + fmt("%.6g", ref.spacing) +
                      " cm-1)\n";
    out += "Measured:  " + o.measured + " (" + std::to_string(meas.x.size()) + " points; " +
           std::to_string(r.points) + " fitted from " + fmt("%.4f", r.window_low) + " to " +
           fmt("%.4f", r.window_high) + " cm-1, every " + fmt("%.6g", r.measured_spacing) +
           " cm-1)\n";
    std::string shifts = "held at 0";
    if (r.max_shift > 0.0) shifts = fmt("-%.4g to ", r.max_shift) + fmt("+%.4g cm-1", r.max_shift);
    std::string stretches = "held at 0";
    if (r.stretch_max > r.stretch_min)
      stretches = fmt("%g to ", r.stretch_min) + fmt("%g", r.stretch_max);
    std::string baseline = "none";
    if (r.baseline_degree >= 0)
      baseline = r.baseline_degree == 0 ? "a constant"
                                         : "a polynomial of degree " +
                                               std::to_string(r.baseline_degree) +
                                               " (its value at the window's centre below)";
    out += "Searched:  resolution " + fmt("%.4g", r.resolution_min) + " to " +
           fmt("%.4g", r.resolution_max) + " cm-1, shift " + shifts + ", stretch " + stretches +
           "\nModel:     measured = " +
           (o.linear ? std::string("scale * reduced reference")
                     : std::string("-log10(reduction of 10^(-scale * reference))")) +
           " + baseline, at measured wavenumber (1 + stretch) * reference's + shift; baseline " +
           baseline + "\n\n";
    out += table(r, o) + "\n";
    out += "Best: " + name_of(b.apodization) + ", resolution " + fmt("%.5f", b.resolution) +
           " cm-1, shift " + fmt("%+.5f", b.shift) + " cm-1, stretch " + fmt("%+.4e", b.stretch) +
           ", scale " + fmt("%.5f", b.scale) +
           ", baseline " + fmt("%+.5f", b.baseline) + " (RMS residual " + fmt("%.3e", b.rms) +
           ", R^2 " + fmt("%.6f", b.r_squared) + ", " + std::to_string(r.reductions) +
           " reductions)\n";
    out += verdict(r);

    // Every result is made before any is put in place: the job that makes
    // the matched reference, that reference as the job makes it, and the
    // table and plot of the match; then they go in place as one set.
    auto outcome = std::make_unique<FileOutcome>();
    platform::OutFile job, csv_file, plot_file;
    auto fail_after_fit = [&](const std::string& why) {
      if (!o.json) io.write_out(out);
      outcome->output.discard();
      for (platform::OutFile* f : {&job, &csv_file, &plot_file}) f->discard();
      if (made_folder) {
        std::error_code ignored;
        fs::remove(dir, ignored);  // only while empty
      }
      return fail(io, why);
    };
    std::error_code error;
    if (!fs::is_directory(dir, error)) {
      fs::create_directories(dir, error);
      made_folder = fs::is_directory(dir, error);
      if (!made_folder) return fail_after_fit("cannot make the folder " + o.directory);
    }
    const double shift = fit::job_shift(b, r.window_low, r.window_high, ref.spacing, work);
    const std::string job_text = job_file(reference, b, shift, r.window_low, r.window_high);
    std::string written;
    compute_job(o.directory, job_text, written, *outcome);
    if (outcome->failure) {
      if (outcome->failed_writing) {
        // Named as the job names it (".\NAME.bpd"): shown inside the folder.
        std::string why = failure_reason(outcome->failure);
        if (const std::size_t at = why.find(written); at != std::string::npos) {
          std::string shown = written;
          std::replace(shown.begin(), shown.end(), '\\', '/');
          if (shown.rfind("./", 0) == 0) shown.erase(0, 2);
          why.replace(at, written.size(), (dir / shown).string());
        }
        return fail_after_fit(why);
      }
      return fail_after_fit("the job that makes the matched reference in " + o.directory + " failed: " +
                            failure_reason(outcome->failure));
    }
    std::replace(written.begin(), written.end(), '\\', '/');
    if (written.rfind("./", 0) == 0) written.erase(0, 2);
    const std::string stem = fs::path(written).stem().string();
    std::string wrote = "Wrote " + (dir / written).string() + " (the matched reference) and " +
                        (dir / "varnetto.dat").string() + " (ftsdegrade -C " + o.directory +
                        " makes it again; its shift, " + fmt("%+.5f", shift) +
                        " cm-1, places the job's output where the fit placed it)";
    if (b.stretch != 0.0) {
      const double ends = std::fabs(b.stretch) * 0.5 * (r.window_high - r.window_low);
      wrote += "; a job cannot stretch the wavenumber scale, so its output is placed right at the "
               "window's centre and up to " +
               fmt("%.3g", ends) + " cm-1 off at its ends";
    }
    wrote += "\n";

    std::vector<platform::OutFile*> set{&outcome->output, &job};
    std::vector<std::string> names{written, "varnetto.dat"};
    try {
      prepare_text(dir / "varnetto.dat", job_text, job);
      if (o.plot || o.csv) {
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
        if (o.csv) {
          std::string csv = "wavenumber_cm-1,measured,matched,residual\n";
          for (std::size_t i = 0; i < xs.size(); ++i) {
            csv += exports::shortest(xs[i]) + "," + exports::shortest(ms[i]) + "," +
                   exports::shortest(d[i]) + "," + exports::shortest(ms[i] - d[i]) + "\n";
          }
          prepare_text(dir / (stem + "-match.csv"), csv, csv_file);
          set.push_back(&csv_file);
          names.push_back(stem + "-match.csv");
          wrote += "Wrote " + (dir / (stem + "-match.csv")).string() + "\n";
        }
        if (o.plot) {
          exports::MatchPlotText text;
          text.title = fs::path(o.measured).filename().string() + " against " +
                       fs::path(o.reference).filename().string();
          text.settings = name_of(b.apodization) + ", resolution " + fmt("%.4f", b.resolution) +
                          " cm-1, shift " + fmt("%+.4f", b.shift) + " cm-1, stretch " +
                          fmt("%+.3e", b.stretch) + ", scale " + fmt("%.4f", b.scale) + ", baseline " + fmt("%+.4f", b.baseline) + ", R^2 " +
                          fmt("%.5f", b.r_squared);
          prepare_text(dir / (stem + "-match.svg"), exports::match_plot(xs, ms, d, text), plot_file);
          set.push_back(&plot_file);
          names.push_back(stem + "-match.svg");
          wrote += "Wrote " + (dir / (stem + "-match.svg")).string() + "\n";
        }
      }
    } catch (const core::Error& e) {
      return fail_after_fit(e.what());
    } catch (const std::bad_alloc&) {
      return fail_after_fit("not enough memory");
    }
    FolderTidying tidying;
    for (const std::string& left : tidying.before_writing((dir / "varnetto.dat").string())) {
      io.write_err("ftsdegrade match: " + left + ": abandoned temporary file not removed\n");
    }
    std::size_t at = 0;
    const platform::IoStatus placed = platform::publish_set(set.data(), set.size(), at);
    if (placed != platform::IoStatus::ok) {
      return fail_after_fit(core::write_error(placed, (dir / names[at]).string()).what());
    }
    out += wrote;
    if (o.json) {
      io.write_out(match_json(r, MatchJsonExtras{shift, verdict(r)}) + "\n");
    } else {
      io.write_out(out);
    }
    return 0;
  } catch (const core::Error& e) {
    return fail(io, e.what());
  } catch (const std::bad_alloc&) {
    return fail(io, "not enough memory");
  }
}

}  // namespace app
