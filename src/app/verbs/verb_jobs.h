// The verbs as typed calls: each verb's options read into its job, and the
// job run. The command line parses its arguments into the job; the page
// gives the same options from its form fields (cli::Arguments::give) and
// runs the same job, so both say and write the same.
//
// A job's files are named relative to its folder: read and
// written there (platform::join_path), and shown by their names alone, as a command line run in
// that folder shows them. The command line's folder is the current one.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/files/result_exports.h"
#include "cli/arguments.h"
#include "cli/fit_command_lines.h"
#include "console/console_io.h"
#include "readers/file_formats.h"
#include "reduce/settings.h"
#include "transform/line_shape.h"

namespace app {

struct InfoJob {
  std::string folder;
  std::vector<std::string> files;
  readers::ReadChoice choice;
  bool json = false;
};

std::span<const cli::OptionSpec> info_options();
// The job of `given` (its operands the files); false with `error` when unusable.
bool read_info_job(const cli::Arguments& given, InfoJob& job, std::string& error);
// Returns the exit status: 0 every file readable, 1 some file not.
int run_info(const InfoJob& job, console::ConsoleIo& io);

struct ReduceJob {
  std::string folder;
  reduce::Settings settings;
  bool window_given = false;
  std::string directory;  // the output folder as given; empty: the job's folder
  ExportChoice exports;
  int jobs = 0;
  bool quiet = false;
  bool json = false;
  readers::ReadChoice choice;
  std::vector<std::string> inputs;
};

std::vector<cli::OptionSpec> reduce_options();
// Also refuses two inputs that would be written to one output.
bool read_reduce_job(const cli::Arguments& given, ReduceJob& job, std::string& error);
// Returns the exit status: 0 every file reduced, 1 some file failed.
int run_reduce(const ReduceJob& job, console::ConsoleIo& io);

struct LineShapeJob {
  std::string folder;
  double resolution = 0.0;
  transform::LineShapeModel model;
  double at = 0.0;  // the line's wavenumber, cm-1; 0: not given
  double spacing = 0.0;
  std::string csv, plot;  // empty: not asked for
};

std::vector<cli::OptionSpec> line_shape_job_options();
bool read_line_shape_job(const cli::Arguments& given, LineShapeJob& job, std::string& error);
// Returns the exit status: 0 done, 1 a file could not be written.
int run_line_shape(const LineShapeJob& job, console::ConsoleIo& io);

// The fits: their options read by cli::read_match_arguments,
// cli::read_quantify_arguments and cli::read_identify_arguments, their
// folder in options.folder. Return the
// exit status: 0 done, 1 the spectra could not be fitted or a file could
// not be read or written.
int run_match(const cli::MatchArguments& options, console::ConsoleIo& io);
int run_quantify(const cli::QuantifyArguments& options, console::ConsoleIo& io);
int run_identify(const cli::IdentifyArguments& options, console::ConsoleIo& io);

}  // namespace app
