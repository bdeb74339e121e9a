// ftsdegrade line-shape -r RES -a APOD [--fov MRAD --at NU] [--phase RAD]
// [--modulation-loss F] [--spacing D] [--csv FILE] [--plot FILE]: the
// instrument line shape of a resolution, apodization and the instrument's
// other parameters, its width and largest sidelobe, and the shape itself as
// CSV or an SVG plot.
#include <exception>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "app/files/folder_tidying.h"
#include "app/verbs/line_shape_options.h"
#include "app/verbs/verb_jobs.h"
#include "app/verbs/verb_support.h"
#include "app/verbs/verbs.h"
#include "cli/arguments.h"
#include "core/file_errors.h"
#include "core/formatted.h"
#include "core/fp_guard.h"
#include "exports/line_shape_plot.h"
#include "platform/platform.h"
#include "transform/apodization.h"
#include "transform/line_shape.h"

namespace app {

namespace {

// Computes the instrument line shape for one resolution and set of instrument parameters, prints
// its width and sidelobe, and on request writes it as CSV or as a plot. line_shape_verb parses the
// words, read_line_shape_job checks them and fills a LineShapeJob, and run_line_shape works from
// that job alone, so a job built elsewhere can be run without a command line. All checks on the
// options come before the first computation. Once the job runs, a file that could not be written
// is what turns the exit status to 1.
constexpr transform::HelpText apodization_choices =
    transform::apodization_help("", " (required)", 45);

// The options are kept in two tables so that line_shape_job_options can put the shared line-shape
// options between them.
constexpr cli::OptionSpec options_before[] = {
    {"--resolution", 'r', "RES", "resolution, cm-1 (required)"},
    {"--apodization", 'a', "APOD", apodization_choices.view()},
};
constexpr cli::OptionSpec options_after[] = {
    {"--at", 0, "NU", "wavenumber of the line, cm-1 (needed with\n--fov: the field of view's box grows with it)"},
    {"--spacing", 0, "D", "sample spacing of the shape, cm-1\n(default RES/100, at most 2.5 RES)"},
    {"--csv", 0, "FILE", "write the shape to FILE as CSV"},
    {"--plot", 0, "FILE",
     "write the shape to FILE as an SVG plot, with\nthe boxcar shape drawn faintly"},
    {"--help", 'h', "", "show this help and exit"},
};

}  // namespace

// The same list goes to the parser and to the help text, so an option added to one of the tables
// is both accepted and described.
std::vector<cli::OptionSpec> line_shape_job_options() {
  std::vector<cli::OptionSpec> all(std::begin(options_before), std::end(options_before));
  for (const cli::OptionSpec& o : line_shape_options()) all.push_back(o);
  all.insert(all.end(), std::begin(options_after), std::end(options_after));
  return all;
}

namespace {

std::string help_text(std::span<const cli::OptionSpec> options) {
  return "usage: ftsdegrade line-shape -r RES -a APOD [--fov MRAD --at NU] [--phase RAD]\n"
         "                             [--modulation-loss F] [--spacing D]\n"
         "                             [--csv FILE] [--plot FILE]\n"
         "\n"
         "Shows the instrument line shape of the resolution RES and the apodization\n"
         "APOD over 5/L either side of the centre (L = 1/RES cm): its full width at\n"
         "half maximum, and its largest sidelobe relative to the peak (signed) with\n"
         "that sidelobe's distance from the centre. Writes nothing unless asked.\n"
         "\n"
         "With a field of view, a phase error or a modulation loss the shape of a line\n"
         "at NU is shown: the field of view (the full angle) spreads it evenly from\n"
         "NU cos(FOV/2) up to NU, and the range reaches that much further below; the\n"
         "shape is 2 int_0^L w(x) (1 - F x/L) cos(2 pi x d - PHI) dx at d cm-1 from the\n"
         "line, so a positive phase error PHI raises its high-wavenumber side. Its peak\n"
         "is 1, and its centroid (mean offset) is shown as well.\n"
         "\n"
         "Options:\n" +
         cli::options_help(options) +
         "\n"
         "Exit status: 0 done; 1 a file could not be written; 2 a command-line error\n"
         "(nothing was written).\n";
}

}  // namespace

// Returns false with `error` set at the first unusable option. The job may then be half filled, so
// a caller must not run it.
bool read_line_shape_job(const cli::Arguments& a, LineShapeJob& q, std::string& error) {
  if (!a.operands.empty()) {
    error = "unexpected argument " + cli::quoted(a.operands.front());
    return false;
  }
  const auto r = resolution_option(a, error);
  if (!r) return false;
  q.resolution = *r;
  const auto apod = a.value("--apodization");
  if (!apod) {
    error = "an apodization is needed (-a APOD)";
    return false;
  }
  q.model.apodization = apodization_option(*apod, error);
  // A negative kind means the name was refused and `error` already says why.
  if (q.model.apodization < 0) return false;
  if (!read_line_shape_options(a, q.model, error)) return false;
  if (const auto at = a.value("--at")) {
    const auto v = cli::positive_value("--at", *at, error);
    if (!v) return false;
    q.at = *v;
  }
  // Zero stands for a missing --at, which relies on the job starting out with `at` at 0. The test
  // has to follow the reading of both options.
  if (q.model.field_of_view != 0.0 && q.at == 0.0) {
    error = "option '--fov' needs the line's wavenumber (--at NU): the field of view's box grows with it";
    return false;
  }
  // A hundredth of the resolution: RES 0.5 gives a sample every 0.005 cm-1, and --spacing may then
  // go up to 1.25.
  q.spacing = q.resolution / 100.0;
  if (const auto d = a.value("--spacing")) {
    const auto v = cli::positive_value("--spacing", *d, error);
    if (!v) return false;
    // The comparison is negated so that a NaN is refused as well.
    if (!(*v <= 2.5 * q.resolution)) {
      error = "option '--spacing': " + cli::quoted(*d) + " is more than 2.5 times the resolution";
      return false;
    }
    // The quotient is the number of samples on one side of the line, so it is held against half
    // the maximum. It is compared as a double, because a tiny spacing can make it too large for an
    // integer. With apodization alone the range is 5 RES either side: RES 0.5 and a spacing of
    // 0.001 give 2500 samples a side. The check needs the model and `at`, since a field of view
    // lengthens the range.
    if (!(transform::line_shape_half_width(q.resolution, q.model, q.at) / *v <=
          static_cast<double>(transform::max_line_shape_points / 2))) {
      error = "option '--spacing': " + cli::quoted(*d) + " is too fine: more than " +
              std::to_string(transform::max_line_shape_points) + " points";
      return false;
    }
    q.spacing = *v;
  }
  // The first letter after the dashes, c or p, picks the field that takes the name, so another
  // option in this list would need its own way to be told apart.
  for (const char* option : {"--csv", "--plot"}) {
    const auto file = a.value(option);
    if (!file) continue;
    // run_line_shape takes an empty name to mean that the file was not asked for, so an empty name
    // given by the user would be ignored silently.
    if (file->empty()) {
      error = "option '" + std::string(option) + "' needs a file name, not an empty one";
      return false;
    }
    (option[2] == 'c' ? q.csv : q.plot) = *file;
  }
  // The plot is written after the CSV and would replace it under the same name.
  if (!q.csv.empty() && q.csv == q.plot) {
    error = "options '--csv' and '--plot' name the same file " + cli::quoted(q.csv);
    return false;
  }
  return true;
}

namespace {

// Six significant digits, without trailing zeros: 0.123456789 becomes 0.123457 and 0.5 stays 0.5.
std::string number(double v) { return core::formatted("%.6g", v); }

// Writes `text` as `name` in `folder`; false (after saying why) when it could not.
bool write_named(console::ConsoleIo& io, const std::string& folder, const std::string& name,
                 const std::string& text, FolderTidying& tidying) {
  const std::string path = platform::join_path(folder, name);
  // Declared outside the loop so that it lives until the function returns, and what before_writing
  // does with it lasts through the write and the commit.
  platform::FolderLock lock;
  for (const platform::LeftFile& left : tidying.before_writing(path, lock)) {
    complain_about(io, left.name, left_reason(left));
  }
  try {
    platform::OutFile f;
    const platform::OpenStatus opened = f.create(platform::native_path(path));
    if (opened != platform::OpenStatus::ok) throw core::open_error(opened, name);
    platform::IoStatus s = f.write(text.data(), text.size());
    // The commit is tried only after a complete write, and `s` keeps the first failure of the two
    // for check_written.
    if (s == platform::IoStatus::ok) s = f.commit();
    core::check_written(s, name);
    return true;
  } catch (...) {
    // Any exception ends here as a message and a false result, so a CSV that fails does not keep
    // the plot from being written.
    complain_about(io, name, failure_reason(std::current_exception(), name));
    return false;
  }
}

}  // namespace

int line_shape_verb(std::span<const std::string_view> args, console::ConsoleIo& io) {
  cli::Arguments a;
  const std::vector<cli::OptionSpec> options = line_shape_job_options();
  // A value here is the exit status of a command line that is already dealt with, and nothing is
  // left to run.
  if (const auto done = parse_verb_command_line(io, "line-shape", options, args, help_text(options), a))
    return *done;
  LineShapeJob q;
  std::string error;
  if (!read_line_shape_job(a, q, error)) return refuse_command_line(io, "line-shape", error);
  return run_line_shape(q, io);
}

// The job must keep the rules that read_line_shape_job checks; the apodization in particular must
// be a known one, as the result of its lookup is dereferenced at once.
int run_line_shape(const LineShapeJob& q, console::ConsoleIo& io) {
  core::fpclear();
  const transform::Apodization& apod = *transform::apodization_of(q.model.apodization);
  transform::LineShape shape;
  transform::compute_line_shape(q.resolution, q.model, q.at, q.spacing, shape);
  const transform::Sidelobe lobe = transform::largest_sidelobe(shape);

  // Each label is padded to 19 columns, and the same 19 is passed to line_shape_description so
  // that its lines join the column.
  std::string out = "apodization:       " + std::string(apod.name) + "\n" +
                    "resolution:        " + number(q.resolution) + " cm-1\n" +
                    line_shape_description(q.model, 19) +
                    (q.at > 0.0 ? "line at:           " + number(q.at) + " cm-1\n" : "") +
                    "FWHM:              " + number(shape.fwhm) + " cm-1\n";
  // With apodization alone the shape is centred on the line, so these two are left out. A field of
  // view or a phase error can move the peak and the centroid away from it.
  if (!q.model.apodized_only()) {
    out += "peak:              " + number(shape.offset[shape.peak]) + " cm-1 from the line\n" +
           "centroid:          " + number(shape.centroid) + " cm-1 from the line\n";
  }
  out += "largest sidelobe:  ";
  const char* from = q.model.apodized_only() ? " cm-1 from the centre\n" : " cm-1 from the peak\n";
  // Offsets count from the line, so the peak's own offset is taken off when the peak may lie
  // elsewhere: a sidelobe at 0.75 with the peak at 0.02 is shown at 0.73. When no sidelobe was
  // found, the upper end of the range tells how far the search went.
  out += lobe.found ? number(lobe.value) + " at " +
                          number(lobe.offset - (q.model.apodized_only() ? 0.0 : shape.offset[shape.peak])) + from
                    : "none within " + number(shape.offset.back()) + " cm-1 of the centre\n";
  // The figures go out before the files are tried, so they are shown even when a file fails.
  io.write_out(out);

  bool failed = false;
  FolderTidying tidying(waiting_notice(io));
  if (!q.csv.empty()) {
    if (write_named(io, q.folder, q.csv, exports::line_shape_csv(shape.offset, shape.shape), tidying))
      io.write_out("wrote:             " + q.csv + "\n");
    else
      failed = true;
  }
  if (!q.plot.empty()) {
    transform::LineShape boxcar;
    // The boxcar of the same instrument, on the same samples.
    transform::LineShapeModel boxcar_model = q.model;
    // Only the apodization differs. The resolution, `at` and spacing must stay those of the first
    // shape, because the plot gets a single list of offsets for both curves.
    boxcar_model.apodization = static_cast<std::int32_t>(transform::ApodizationKind::boxcar);
    transform::compute_line_shape(q.resolution, boxcar_model, q.at, q.spacing, boxcar);
    std::string title = "Instrument line shape: " + std::string(apod.display_name) + ", resolution " +
                        number(q.resolution) + " cm-1";
    // Parameters left at zero are kept out of the title.
    if (q.model.field_of_view != 0.0)
      title += ", FOV " + number(q.model.field_of_view) + " mrad at " + number(q.at) + " cm-1";
    if (q.model.phase != 0.0) title += ", phase " + number(q.model.phase) + " rad";
    if (q.model.modulation_loss != 0.0) title += ", loss " + number(q.model.modulation_loss);
    if (write_named(io, q.folder, q.plot, exports::line_shape_plot(shape.offset, shape.shape, boxcar.shape, title,
                                                          std::string(apod.display_name)),
                    tidying))
      io.write_out("wrote:             " + q.plot + "\n");
    else
      failed = true;
  }
  return failed ? 1 : 0;
}

}  // namespace app
