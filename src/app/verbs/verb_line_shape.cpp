// ftsdegrade line-shape -r RES -a APOD [--spacing D] [--csv FILE] [--plot FILE]:
// the instrument line shape of a resolution and apodization, its width and
// largest sidelobe, and the shape itself as CSV or an SVG plot.
#include <cstdio>
#include <exception>
#include <string>

#include "app/files/folder_tidying.h"
#include "app/verbs/verb_support.h"
#include "app/verbs/verbs.h"
#include "cli/arguments.h"
#include "core/file_errors.h"
#include "core/fp_guard.h"
#include "exports/line_shape_plot.h"
#include "platform/platform.h"
#include "transform/apodization.h"
#include "transform/line_shape.h"

namespace app {

namespace {

constexpr transform::HelpText apodization_choices =
    transform::apodization_help("", " (required)", 45);

constexpr cli::OptionSpec options[] = {
    {"--resolution", 'r', "RES", "resolution, cm-1 (required)"},
    {"--apodization", 'a', "APOD", apodization_choices.view()},
    {"--spacing", 0, "D", "sample spacing of the shape, cm-1\n(default RES/100, at most 2.5 RES)"},
    {"--csv", 0, "FILE", "write the shape to FILE as CSV"},
    {"--plot", 0, "FILE",
     "write the shape to FILE as an SVG plot, with\nthe boxcar shape drawn faintly"},
    {"--help", 'h', "", "show this help and exit"},
};

std::string help_text() {
  return "usage: ftsdegrade line-shape -r RES -a APOD [--spacing D] [--csv FILE]\n"
         "                             [--plot FILE]\n"
         "\n"
         "Shows the instrument line shape of the resolution RES and the apodization\n"
         "APOD over 5/L either side of the centre (L = 1/RES cm): its full width at\n"
         "half maximum, and its largest sidelobe relative to the peak (signed) with\n"
         "that sidelobe's distance from the centre. Writes nothing unless asked.\n"
         "\n"
         "Options:\n" +
         cli::options_help(options) +
         "\n"
         "Exit status: 0 done; 1 a file could not be written; 2 a command-line error\n"
         "(nothing was written).\n";
}

struct Request {
  double resolution = 0.0;
  std::int32_t apodization = -1;
  double spacing = 0.0;
  std::string csv, plot;  // empty: not asked for
};

bool read_request(const cli::Arguments& a, Request& q, std::string& error) {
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
  q.apodization = apodization_option(*apod, error);
  if (q.apodization < 0) return false;
  q.spacing = q.resolution / 100.0;
  if (const auto d = a.value("--spacing")) {
    const auto v = cli::positive_value("--spacing", *d, error);
    if (!v) return false;
    if (!(*v <= 2.5 * q.resolution)) {
      error = "option '--spacing': " + cli::quoted(*d) + " is more than 2.5 times the resolution";
      return false;
    }
    if (!(5.0 * q.resolution / *v <= static_cast<double>(transform::max_line_shape_points / 2))) {
      error = "option '--spacing': " + cli::quoted(*d) + " is too fine: more than " +
              std::to_string(transform::max_line_shape_points) + " points";
      return false;
    }
    q.spacing = *v;
  }
  for (const char* option : {"--csv", "--plot"}) {
    const auto file = a.value(option);
    if (!file) continue;
    if (file->empty()) {
      error = "option '" + std::string(option) + "' needs a file name, not an empty one";
      return false;
    }
    (option[2] == 'c' ? q.csv : q.plot) = *file;
  }
  if (!q.csv.empty() && q.csv == q.plot) {
    error = "options '--csv' and '--plot' name the same file " + cli::quoted(q.csv);
    return false;
  }
  return true;
}

std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// Writes `text` as `name`; false (after saying why) when it could not.
bool write_named(console::ConsoleIo& io, const std::string& name, const std::string& text,
                 FolderTidying& tidying) {
  platform::FolderLock lock;
  for (const platform::LeftFile& left : tidying.before_writing(name, lock)) {
    complain_about(io, left.name, left_reason(left));
  }
  try {
    platform::OutFile f;
    const platform::OpenStatus opened = f.create(platform::native_path(name));
    if (opened != platform::OpenStatus::ok) throw core::open_error(opened, name);
    platform::IoStatus s = f.write(text.data(), text.size());
    if (s == platform::IoStatus::ok) s = f.commit();
    core::check_written(s, name);
    return true;
  } catch (...) {
    complain_about(io, name, failure_reason(std::current_exception(), name));
    return false;
  }
}

}  // namespace

int line_shape_verb(std::span<const std::string_view> args, console::ConsoleIo& io) {
  cli::Arguments a;
  if (const auto done = parse_verb_command_line(io, "line-shape", options, args, help_text(), a)) return *done;
  Request q;
  std::string error;
  if (!read_request(a, q, error)) return refuse_command_line(io, "line-shape", error);

  core::fpclear();
  const transform::Apodization& apod = *transform::apodization_of(q.apodization);
  transform::LineShape shape;
  transform::compute_line_shape(q.resolution, apod.function, q.spacing, shape);
  const transform::Sidelobe lobe = transform::largest_sidelobe(shape);

  std::string out = "apodization:       " + std::string(apod.name) + "\n" +
                    "resolution:        " + number(q.resolution) + " cm-1\n" +
                    "FWHM:              " + number(shape.fwhm) + " cm-1\n" + "largest sidelobe:  ";
  out += lobe.found ? number(lobe.value) + " at " + number(lobe.offset) + " cm-1 from the centre\n"
                    : "none within " + number(shape.offset.back()) + " cm-1 of the centre\n";
  io.write_out(out);

  bool failed = false;
  FolderTidying tidying(waiting_notice(io));
  if (!q.csv.empty()) {
    if (write_named(io, q.csv, exports::line_shape_csv(shape.offset, shape.shape), tidying))
      io.write_out("wrote:             " + q.csv + "\n");
    else
      failed = true;
  }
  if (!q.plot.empty()) {
    transform::LineShape boxcar;
    transform::compute_line_shape(q.resolution, transform::boxcar, q.spacing, boxcar);
    const std::string title = "Instrument line shape: " + std::string(apod.display_name) + ", resolution " +
                              number(q.resolution) + " cm-1";
    if (write_named(io, q.plot, exports::line_shape_plot(shape.offset, shape.shape, boxcar.shape, title,
                                                          std::string(apod.display_name)),
                    tidying))
      io.write_out("wrote:             " + q.plot + "\n");
    else
      failed = true;
  }
  return failed ? 1 : 0;
}

}  // namespace app
