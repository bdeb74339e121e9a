// ftsdegrade identify MEASURED LIBRARY... [options]: which references of a
// library a measured spectrum holds, seen through its own instrument; the
// candidates ranked, the reference identified and those present, as a table
// or one JSON object, and on request a plot and a CSV of the mixture found.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/verbs/fit_files.h"
#include "app/verbs/fit_report.h"
#include "app/verbs/identify_json.h"
#include "app/verbs/library_files.h"
#include "app/verbs/loaded_spectrum.h"
#include "app/verbs/progress_line.h"
#include "app/verbs/verb_jobs.h"
#include "app/verbs/verb_support.h"
#include "app/verbs/verbs.h"
#include "cli/fit_command_lines.h"
#include "console/console_io.h"
#include "core/errors.h"
#include "exports/match_plot.h"
#include "exports/text_util.h"
#include "fit/identify.h"
#include "platform/platform.h"

namespace app {

namespace {

namespace fs = std::filesystem;

using Request = cli::IdentifyArguments;

// Takes R^2 as a fraction: 0.9876 gives "98.8 %".
std::string percent(double r_squared) { return formatted("%.1f", 100.0 * r_squared) + " %"; }

// The verdicts in words, and what the numbers cannot say.
std::vector<std::string> notes_on(const fit::IdentifyResult& r, const std::vector<std::string>& files) {
  // There must be at least one candidate, since front() is read at once. The three groups of tests
  // below are independent, so one result can carry up to three notes. A failed first candidate
  // gets no first note, as it has no fit to quote.
  std::vector<std::string> notes;
  const fit::Candidate& top = r.candidates.front();
  if (!r.identified && !top.failed()) {
    notes.push_back("No single reference explains the measurement: the best, " + files[top.reference] +
                    ", explains " + percent(top.r_squared) + " of its variation; " +
                    percent(fit::identified_r_squared) +
                    " is asked of a reference that the measurement holds.");
  }
  // Nothing is present for one of two reasons, each with its own sentence: a mixture was fitted
  // but explains too little, or none was fitted at all. A fitted mixture with references present
  // gets neither.
  if (r.mixture_fitted && r.present.empty()) {
    notes.push_back("The references that fit best together explain only " +
                    percent(r.mixture.fit.r_squared) +
                    " of the measured variation: the measurement holds something the library "
                    "lacks, so none is reported present.");
  } else if (!r.mixture_fitted) {
    notes.push_back("No reference lowers the residual beyond the noise: none is reported present.");
  }
  // A weak fit makes the instrument doubtful only while it rests on that single reference; once it
  // was refined with the mixture, this note is dropped.
  const fit::ApodizationFit& f = r.found();
  if (f.r_squared < fit::identified_r_squared && !r.instrument_from_mixture) {
    notes.push_back("The instrument was found with " + files[r.instrument_reference] +
                    ", which explains only " + percent(f.r_squared) +
                    " of the measurement: its resolution and apodization are uncertain.");
  }
  return notes;
}

// Serves both the instrument the ranking used and the mixture's own. "[bound]" follows a figure
// whose fit ended at the edge of its range. The stretch is in exponent form, 0.0000123 as
// 1.230e-05, because fixed decimals would lose so small a value.
std::string instrument_line(const fit::InstrumentFigures& f) {
  return apodization_label(f.apodization) + ", resolution " + with_error(f.resolution, f.resolution_error) +
         " cm-1" + (f.resolution_at_bound ? " [bound]" : "") + ", centre shift " +
         with_error(f.centre_shift, f.centre_shift_error) + " cm-1" +
         (f.shift_at_bound ? " [bound]" : "") + ", stretch " + formatted("%.3e", f.stretch) + " ± " +
         formatted("%.1e", f.stretch_error) + (f.stretch_at_bound ? " [bound]" : "");
}

// Failed candidates are passed over without using up a rank: with A, B (failed) and C, C is ranked
// 2. The rows are collected first because the column widths depend on all of them.
std::string ranking(const fit::IdentifyResult& r, const std::vector<std::string>& files, std::size_t top) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"rank", "reference", "R^2", "amount", "detected"});
  std::size_t shown = 0;
  for (const fit::Candidate& c : r.candidates) {
    if (c.failed() || shown >= top) continue;
    ++shown;
    rows.push_back({std::to_string(shown), files[c.reference], formatted("%.5f", c.r_squared),
                    with_error(c.amount, c.amount_error), c.detected ? "yes" : "no"});
  }
  // One width for each of the five cells in a row; a new column needs this number raised too.
  std::vector<std::size_t> width(5, 0);
  for (const auto& row : rows)
    for (std::size_t k = 0; k < row.size(); ++k) width[k] = std::max(width[k], columns_of(row[k]));
  std::string out;
  for (const auto& row : rows) {
    // The rank is aligned right by its byte count, which suits a column of digits and the word
    // "rank". The last cell is not padded, so lines end without trailing spaces.
    std::string line = std::string(width[0] - row[0].size(), ' ') + row[0] + "  ";
    for (std::size_t k = 1; k + 1 < row.size(); ++k) line += padded(row[k], width[k] + 2);
    out += line + row.back() + "\n";
  }
  return out;
}

// Reference numbers in the result index lib.names directly, so the names must keep the order in
// which run_identify handed the spectra to the fit.
std::string table(const fit::IdentifyResult& r, const Request& q, const LibraryFiles& lib,
                  std::size_t measured_points, const std::vector<std::string>& notes) {
  const std::vector<std::string>& files = lib.names;
  const fit::ApodizationFit& f = r.found();
  std::string out = measured_line(q.measured, measured_points, r.instrument);
  out += "Library:   " + std::to_string(files.size()) + " reference" + (files.size() == 1 ? "" : "s") +
         " read";
  if (!lib.skipped.empty()) out += ", " + std::to_string(lib.skipped.size()) + " skipped";
  out.append("\n").append(searched_line(r.instrument)).append("\n");
  out += "Instrument: " + instrument_line(r.ranked_at) + "\n            found with " +
         files[r.instrument_reference] + " (R^2 " + formatted("%.5f", f.r_squared) + ")" +
         (r.instrument_from_mixture ? ", refined with the mixture chosen" : "") + "\n\n";
  out += ranking(r, files, static_cast<std::size_t>(q.top));
  // The ranking leaves these out, so they are listed here with their reasons, however small q.top
  // is.
  for (const fit::Candidate& c : r.candidates)
    if (c.failed()) out += "Not fitted: " + files[c.reference] + ": " + c.failure + "\n";
  out += "\nIdentified: ";
  // The R^2 comes from the first candidate, which relies on the identified reference being ranked
  // first.
  if (r.identified) {
    const fit::Candidate& top = r.candidates.front();
    out += files[r.identified_reference] + " (R^2 " + formatted("%.5f", top.r_squared) + ")\n";
  } else {
    out += "none\n";
  }
  out += "Present:   ";
  if (r.present.empty()) out += " none";
  // The k-th amount of the mixture belongs to present[k]; the two lists must stay in step.
  for (std::size_t k = 0; k < r.present.size(); ++k) {
    out += (k ? ", " : " ") + files[r.present[k]] + " " +
           with_error(r.mixture.fit.amounts[k], r.mixture.fit.amount_errors[k]);
  }
  if (!r.present.empty()) {
    out += "\n            together R^2 " + formatted("%.5f", r.mixture.fit.r_squared) + ", " +
           instrument_line(r.mixture.fit);
  }
  out += "\n";
  for (const std::string& n : notes) out += "Note: " + n + "\n";
  return out;
}

// Draws the references of the fitted mixture, not those reported present. A mixture too weak to be
// reported therefore still shows its parts, under the title "nothing identified". Needs a fitted
// mixture with one share for each of its references.
std::string fit_plot(const fit::IdentifyResult& r, const Request& q, const std::vector<std::string>& files) {
  std::vector<exports::PlotPart> parts;
  for (std::size_t k = 0; k < r.mixture_references.size(); ++k)
    parts.push_back({fs::path(files[r.mixture_references[k]]).filename().string(), r.mixture.shares[k]});
  exports::MatchPlotText text;
  text.title = fs::path(q.measured).filename().string() + ": " +
               (r.present.empty() ? std::string("nothing identified") : std::to_string(r.present.size()) +
                                                                          " reference" +
                                                                          (r.present.size() > 1 ? "s" : "") +
                                                                          " present");
  const fit::InstrumentFit& m = r.mixture.fit;
  text.settings = apodization_label(m.apodization) + ", resolution " + formatted("%.4f", m.resolution) +
                  " cm-1, centre shift " + formatted("%+.4f", m.centre_shift) + " cm-1, R^2 " +
                  formatted("%.5f", m.r_squared);
  return exports::fit_plot(r.mixture.x, r.mixture.measured, r.mixture.fitted, parts, text);
}

// Returns the exit status, so that a caller can report and leave in one statement.
int fail(console::ConsoleIo& io, const std::string& what) {
  io.write_err("ftsdegrade identify: " + what + "\n");
  return 1;
}

}  // namespace

// A command-line error is answered before help, and help before any file is read.
int identify_verb(std::span<const std::string_view> args, console::ConsoleIo& io) {
  const cli::IdentifyParse parsed = cli::parse_identify_command_line(args);
  if (!parsed.ok()) return refuse_command_line(io, "identify", parsed.error);
  if (parsed.options.help) {
    io.write_out(cli::identify_help_text());
    return 0;
  }
  return run_identify(parsed.options, io);
}

// The measured spectrum is loaded first, so a bad one ends the job before the library is read.
// Finding no match is still status 0; status 1 means that something could not be read, fitted or
// written.
int run_identify(const Request& q, console::ConsoleIo& io) {
  try {
    const LoadedSpectrum meas = load_absorbance(q.folder, q.measured, io, q.block);
    // The line is drawn from its own thread, so it must be stopped before anything else is
    // written; hence the warnings wait until after stop(). If loading throws, the destructor stops
    // it during unwinding, before a handler below prints.
    ElapsedLine progress(io, "reading the library", !q.quiet && !q.json);
    // Made even with no_cache, since both load_library and the fit take it; only the folder it is
    // given differs.
    LibraryCache cache(q.no_cache ? std::string() : platform::user_cache_folder());
    LibraryFiles lib = load_library(q.folder, q.library, q.measured, q.jobs, cache);
    progress.stop();
    for (const std::string& text : lib.warnings) io.write_err(text);
    for (const Skipped& s : lib.skipped) complain_about(io, s.file, s.reason);
    // Skipped files alone do not fail the job; only a library with no usable reference does.
    if (lib.spectra.empty()) return fail(io, "no reference in the library could be read");
    std::vector<fit::ReferenceSpectrum> refs;
    for (const LoadedSpectrum& s : lib.spectra) refs.push_back({s.x, s.y, s.spacing});
    fit::IdentifyOptions options;
    options.fit = q.fit;
    options.threads = q.jobs;
    // The fit works with the same cache by pointer, so the cache must outlive identify(), and
    // save() comes after both of its users.
    options.kept = &cache;
    ElapsedLine searching(io, "identifying", !q.quiet && !q.json);
    const fit::IdentifyResult r = fit::identify(refs, meas.x, meas.y, options);
    searching.stop();
    cache.save();
    const std::vector<std::string> notes = notes_on(r, lib.names);

    // Both files show the mixture, so without one there is nothing to write. Their texts are ready
    // before any output starts.
    const bool write_fit = (q.plot || q.csv) && r.mixture_fitted;
    const std::string svg = q.plot && write_fit ? fit_plot(r, q, lib.names) : std::string();
    const std::string csv = q.csv && write_fit ? quantification_csv(r.mixture) : std::string();
    IdentifyReport report{q.measured, lib.names, lib.skipped, static_cast<std::size_t>(q.top), notes};
    std::string out = q.json ? identify_json(r, report) : table(r, q, lib, meas.x.size(), notes);

    // A plot or CSV that cannot be made is only mentioned; the result is still printed and the
    // status stays 0.
    if ((q.plot || q.csv) && !write_fit) {
      io.write_err("ftsdegrade identify: no plot or CSV: no mixture was fitted\n");
    } else if (write_fit) {
      std::vector<std::string> written;
      std::string why;
      // A null pointer marks a file that was not asked for. The names start from the measured
      // file's stem, "co2" for "co2.spc". When writing fails, the result is printed first, so the
      // finished fit is not lost with the file.
      if (!write_fit_files(io, {q.folder, q.directory, fs::path(q.measured).stem().string(), "-identify",
                                q.plot ? &svg : nullptr, q.csv ? &csv : nullptr},
                           written, why)) {
        io.write_out(out);
        return fail(io, why);
      }
      // Left out of JSON output, which must stay a single object.
      if (!q.json) {
        for (const std::string& name : written) out += "Wrote " + name + "\n";
      }
    }
    io.write_out(out);
    return 0;
  } catch (const core::Error& e) {
    // Errors of these two kinds become a message and status 1; other exceptions pass on to the
    // caller.
    return fail(io, e.what());
  } catch (const std::bad_alloc&) {
    return fail(io, "not enough memory");
  }
}

}  // namespace app
