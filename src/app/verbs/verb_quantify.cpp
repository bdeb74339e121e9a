// ftsdegrade quantify MEASURED REFERENCE... [options]: the amount of each
// reference in a measured spectrum, with one instrument shared by all; a
// table of amounts with their uncertainties, or one JSON object, and on
// request a plot and a CSV of the fit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/verbs/fit_files.h"
#include "app/verbs/fit_report.h"
#include "app/verbs/loaded_spectrum.h"
#include "app/verbs/progress_line.h"
#include "app/verbs/quantify_json.h"
#include "app/verbs/verb_jobs.h"
#include "app/verbs/verb_support.h"
#include "app/verbs/verbs.h"
#include "cli/fit_command_lines.h"
#include "console/console_io.h"
#include "core/errors.h"
#include "exports/match_plot.h"
#include "exports/text_util.h"
#include "fit/match.h"
#include "fit/quantify.h"

namespace app {

namespace {

namespace fs = std::filesystem;

using Request = cli::QuantifyArguments;

// The sentences on what the numbers can and cannot say.
std::vector<std::string> notes_on(const fit::QuantifyResult& r, const Request& q) {
  // The notes run from the quality of the whole fit, through the single references, to the
  // parameters that ended on a bound. The table and the JSON report both take this same list.
  std::vector<std::string> notes;
  const fit::InstrumentFit& f = r.fit;
  // Negated so that an R^2 that is NaN gets the strongest warning instead of none. At most one of
  // the two notes on the quality is given.
  if (!(f.r_squared >= fit::partial_r_squared)) {
    notes.push_back("The fit explains only " + formatted("%.1f", 100.0 * f.r_squared) +
                    " % of the measured variation: the references do not describe this "
                    "spectrum well, and the amounts are weak; " + what_remains(f) + ".");
  } else if (!(f.r_squared >= fit::full_r_squared)) {
    notes.push_back("The fit explains " + formatted("%.1f", 100.0 * f.r_squared) +
                    " % of the measured variation; " + what_remains(f) + ".");
  }
  for (std::size_t j = 0; j < f.amounts.size() && j < f.detected.size(); ++j) {
    const double e = f.amount_errors[j];
    // Without a finite uncertainty above zero an amount cannot be compared with zero, and the
    // division below would have no meaning.
    if (!std::isfinite(e) || !(e > 0.0)) continue;
    // This test comes first, so a negative amount that lies within its uncertainty is called not
    // detected, and the note on negative amounts is kept for those that stand clear of zero.
    if (!f.detected[j]) {
      notes.push_back(q.references[j] +
                      " is not detected: its amount lies within three uncertainties of zero.");
    } else if (f.amounts[j] < 0.0) {
      // An amount of -0.012 with an uncertainty of 0.002 is shown as 6.0 uncertainties below zero.
      notes.push_back(q.references[j] + "'s amount lies " + formatted("%.1f", -f.amounts[j] / e) +
                      " uncertainties below zero: no gas is present in a negative amount, so "
                      "the model misses something (another gas, the baseline, the line shape) "
                      "that this reference takes up.");
    }
  }
  // A value on an end of its range may be held there by the range and not by the data, so the note
  // names the option that widens it.
  if (f.resolution_at_bound)
    notes.push_back("The resolution lies on an end of the range searched; widen it with "
                    "--resolution MIN:MAX.");
  // The advice depends on the form of the range: -0.05 to 0.05 can be widened with the single
  // number of --max-shift, while -0.05 to 0.1 needs both ends.
  if (f.shift_at_bound)
    notes.push_back(r.shift_min == -r.shift_max
                        ? "The centre shift lies on an end of the range searched; widen it with --max-shift S."
                        : "The centre shift lies on an end of the range searched; widen it with --shift MIN:MAX.");
  if (f.stretch_at_bound)
    notes.push_back("The stretch lies on an end of the range searched; widen it with "
                    "--stretch MIN:MAX.");
  for (std::string note : line_shape_bound_notes(r, f)) {
    // Makes the first letter a capital so that the note reads as a sentence. This holds only for
    // notes that begin with a small ASCII letter, and none may be empty.
    note[0] = static_cast<char>(note[0] - 'a' + 'A');
    notes.push_back(note);
  }
  return notes;
}

// What was read and searched, the model and the instrument found.
std::string heading(const fit::QuantifyResult& r, const Request& q, const std::vector<LoadedSpectrum>& refs,
                    const LoadedSpectrum& meas) {
  const fit::InstrumentFit& f = r.fit;
  std::string out = measured_line(q.measured, meas.x.size(), r);
  // refs follows the order of q.references, so one index serves both. Taking the first and last
  // wavenumber needs at least one point in each spectrum.
  for (std::size_t j = 0; j < refs.size(); ++j) {
    out += "Reference " + std::to_string(j + 1) + ": " + q.references[j] + " (" +
           std::to_string(refs[j].x.size()) + " points, " + formatted("%.4f", refs[j].x.front()) +
           " to " + formatted("%.4f", refs[j].x.back()) + " cm-1, every " +
           formatted("%.6g", refs[j].spacing) + " cm-1)\n";
  }
  out += searched_line(r) + "\n";
  // The linear model adds up references that are already reduced. The other adds the absorbances
  // first, reduces the transmittance they give together and takes the logarithm after that.
  out += std::string("Model:     measured = ") +
         (r.model == fit::Model::linear ? "sum of amount_i * reduced reference_i"
                                        : "-log10(reduction of 10^(-sum amount_i * reference_i))") +
         " + baseline, at measured wavenumber (1 + stretch) * reference's + shift\n" + scale_line(r) + "\n\n";
  out += "Instrument: " + apodization_label(f.apodization) + ", resolution " +
         with_error(f.resolution, f.resolution_error) + " cm-1" +
         (f.resolution_at_bound ? " [bound]" : "") + ", centre shift " +
         with_error(f.centre_shift, f.centre_shift_error) + " cm-1" + (f.shift_at_bound ? " [bound]" : "") +
         ", stretch " + formatted("%.3e", f.stretch) + " ± " + formatted("%.1e", f.stretch_error) +
         (f.stretch_at_bound ? " [bound]" : "");
  // The remaining parameters come from the shared table, and `shows` decides which of them belong
  // in this result.
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    if (!shows(r, p)) continue;
    out += ", " + std::string(p.display_name) + " " + parameter_cell(r, f, p, true);
  }
  out += "\n\n";
  return out;
}

// Each reference's amount (and concentration with a path length), in
// columns.
std::string amounts(const fit::InstrumentFit& f, const Request& q) {
  // All cells are made as text before any is printed, because the column widths depend on the
  // longest cell, headings included.
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"reference", "amount", "detected"});
  // The fourth column exists only with a path length. The heading and the rows must agree on this,
  // as the printing below goes by the number of cells.
  if (q.path_length > 0.0) rows.back().push_back("umol/mol");
  std::size_t name_width = 0, amount_width = 0, detected_width = 0;
  for (std::size_t j = 0; j < f.amounts.size(); ++j) {
    // A reference without an entry in `detected` counts as not detected.
    const bool found = j < f.detected.size() && f.detected[j];
    std::vector<std::string> row{q.references[j], with_error(f.amounts[j], f.amount_errors[j]),
                                 found ? "yes" : "no"};
    if (q.path_length > 0.0) {
      // The path length is taken as exact, so the amount and its uncertainty are divided by the
      // same number: 50 ± 2 over a path of 10 gives 5 ± 0.2.
      row.push_back(with_error(f.amounts[j] / q.path_length, f.amount_errors[j] / q.path_length));
    }
    rows.push_back(row);
  }
  for (const auto& row : rows) {
    name_width = std::max(name_width, padded(row[0], 0).size());
    // Counted in columns and not in bytes, since a character such as ± takes more than one byte in
    // UTF-8 and would push the next column out of line.
    amount_width = std::max(amount_width, columns_of(row[1]));
    detected_width = std::max(detected_width, row[2].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line = padded(row[0], name_width + 2) + padded(row[1], amount_width + 2);
    // The last cell of a row is left unpadded, so no line ends in spaces.
    line += row.size() > 3 ? padded(row[2], detected_width + 2) + row[3] : row[2];
    out += line + "\n";
  }
  return out;
}

std::string table(const fit::QuantifyResult& r, const Request& q,
                  const std::vector<LoadedSpectrum>& refs, const LoadedSpectrum& meas,
                  const std::vector<std::string>& notes) {
  const fit::InstrumentFit& f = r.fit;
  std::string out = heading(r, q, refs, meas) + amounts(f, q);
  out += "\nBaseline: ";
  for (std::size_t k = 0; k < f.baseline.size(); ++k) {
    if (k) out += ", ";
    // Coefficient k belongs to the power k of u: the first stands alone, the second is followed by
    // u, the third by u^2. The uncertainties are read at the same index.
    out += with_error(f.baseline[k], f.baseline_errors[k]);
    if (k == 1) out += " u";
    if (k > 1) out.append(" u^").append(std::to_string(k));
  }
  if (f.baseline.empty()) out += "none";
  // A constant baseline does not use u, so u is explained only from two coefficients on.
  out += f.baseline.size() > 1 ? " (u from -1 to 1 across the window)\n" : "\n";
  out += "Fit: RMS residual " + formatted("%.3e", f.rms) + ", R^2 " + formatted("%.6f", f.r_squared) + "\n";
  for (const std::string& n : notes) out += "Note: " + n + "\n";
  return out;
}

// The plot of the fit: measured, fit, each reference's share, residual.
std::string fit_plot(const fit::QuantifyResult& r, const Request& q) {
  std::vector<exports::PlotPart> parts;
  // Needs one share in the result for each reference, in the order of the command line.
  for (std::size_t j = 0; j < q.references.size(); ++j)
    parts.push_back({fs::path(q.references[j]).filename().string(), r.shares[j]});
  exports::MatchPlotText text;
  text.title = fs::path(q.measured).filename().string() + ": " + std::to_string(q.references.size()) +
               " reference" + (q.references.size() > 1 ? "s" : "");
  text.settings = apodization_label(r.fit.apodization) + ", resolution " + formatted("%.4f", r.fit.resolution) +
                  " cm-1, centre shift " + formatted("%+.4f", r.fit.centre_shift) + " cm-1, stretch " +
                  formatted("%+.2e", r.fit.stretch) + ", R^2 " + formatted("%.5f", r.fit.r_squared);
  return exports::fit_plot(r.x, r.measured, r.fitted, parts, text);
}

// Returns the exit status so that a caller can report and leave in one statement.
int fail(console::ConsoleIo& io, const std::string& what) {
  io.write_err("ftsdegrade quantify: " + what + "\n");
  return 1;
}

}  // namespace

int quantify_verb(std::span<const std::string_view> args, console::ConsoleIo& io) {
  const cli::QuantifyParse parsed = cli::parse_quantify_command_line(args);
  if (!parsed.ok()) return refuse_command_line(io, "quantify", parsed.error);
  if (parsed.options.help) {
    io.write_out(cli::quantify_help_text());
    return 0;
  }
  return run_quantify(parsed.options, io);
}

// Loads, fits, builds every text and only then writes. An error while loading or fitting therefore
// leaves no output file and no table, just the message and status 1.
int run_quantify(const Request& q, console::ConsoleIo& io) {
  try {
    const LoadedSpectrum meas = load_absorbance(q.folder, q.measured, io, q.block);
    std::vector<LoadedSpectrum> refs;
    // The references have a block number of their own, apart from the one used for the measured
    // file.
    for (const std::string& name : q.references) refs.push_back(load_absorbance(q.folder, name, io, q.reference_block));
    std::vector<fit::ReferenceSpectrum> spectra;
    for (const LoadedSpectrum& r : refs) spectra.push_back({r.x, r.y, r.spacing});
    fit::QuantifyWork work;
    // The progress line is left out with --json as well as with --quiet.
    ElapsedLine progress(io, "quantifying", !q.quiet && !q.json);
    const fit::QuantifyResult r = fit::quantify(spectra, meas.x, meas.y, q.fit, work);
    // Stopped before the warnings below, so that they do not run into the progress line.
    progress.stop();
    for (std::size_t j = 0; j < refs.size() && j < work.references.size(); ++j)
      warn_of_clamped(io, q.references[j], work.references[j]->clamped());
    const std::vector<std::string> notes = notes_on(r, q);

    // Every output made before any is written.
    const std::string svg = q.plot ? fit_plot(r, q) : std::string();
    const std::string csv = q.csv ? quantification_csv(r) : std::string();
    QuantifyReport report{q.measured, q.references, q.path_length, notes};
    std::string out = q.json ? quantify_json(r, report) : table(r, q, refs, meas, notes);

    if (q.plot || q.csv) {
      // The table comes before any failure to write them.
      std::vector<std::string> written;
      std::string why;
      // A null pointer marks an output that was not asked for. The names are built from the
      // measured file's stem and the suffix, so scan.spc hands over "scan" and "-quantify".
      if (!write_fit_files(io, {q.folder, q.directory, fs::path(q.measured).stem().string(), "-quantify",
                                q.plot ? &svg : nullptr, q.csv ? &csv : nullptr},
                           written, why)) {
        io.write_out(out);
        return fail(io, why);
      }
      // With --json the output has to remain a single object, so the names of the written files
      // are not added to it.
      if (!q.json) {
        for (const std::string& name : written) out += "Wrote " + name + "\n";
      }
    }
    io.write_out(out);
    return 0;
  } catch (const core::Error& e) {
    // Only the program's own errors and a lack of memory become a message with status 1; other
    // exceptions pass on to the caller.
    return fail(io, e.what());
  } catch (const std::bad_alloc&) {
    return fail(io, "not enough memory");
  }
}

}  // namespace app
