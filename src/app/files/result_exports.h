// The optional files written beside each .bpd: one table of exporters, used
// to read the switches that ask for them, to write them and to tell which
// files a result replaces. A new export is a row and its writer.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "core/errors.h"
#include "core/spectrum.h"
#include "platform/platform.h"
#include "reduce/reduce.h"
#include "reduce/settings.h"

namespace app {

// What an exporter renders: one result with what is said about it.
struct ExportSource {
  const core::Spectrum& input;  // the file's input after the reduction (its y holds transmittance)
  const reduce::Reduced& result;
  const reduce::Settings& settings;
  std::string_view name;  // the input name as listed
  // The input's ordinate units when not absorbance (readers::FileSpectrum's
  // ordinate_units); empty: absorbance.
  std::string_view ordinate_units = {};
};

// One export: the switch that asks for it, the ending of its file beside the
// .bpd, its media type, and the writer of its text. The switch means the
// same on the tool's command line and on the reduce verb's; the page offers
// the file as the format named by its ending without the dot.
struct Exporter {
  std::string_view option;      // "--csv"
  std::string_view help;        // the switch's help, its lines separated by '\n'
  std::string_view extension;   // ".csv"
  std::string_view media_type;  // "text/csv; charset=utf-8"
  std::string (*render)(const ExportSource& source);
};

// The writers, one per row below.
std::string render_csv(const ExportSource& source);
std::string render_jcamp(const ExportSource& source);
std::string render_plot(const ExportSource& source);

// Every export, in the order they are listed, written and put in place.
inline constexpr Exporter exporters[] = {
    {"--csv", "also write NAME.csv (wavenumber, absorbance) beside\neach NAME.bpd", ".csv",
     "text/csv; charset=utf-8", render_csv},
    {"--jcamp", "also write NAME.jdx (JCAMP-DX)", ".jdx", "chemical/x-jcamp-dx", render_jcamp},
    {"--plot", "also write NAME.svg, a plot of the result", ".svg", "image/svg+xml", render_plot},
};
inline constexpr std::size_t export_count = std::size(exporters);

// The exports' switches as command-line options (no short name, no value).
constexpr std::array<cli::OptionSpec, export_count> export_options() {
  std::array<cli::OptionSpec, export_count> options{};
  for (std::size_t i = 0; i < export_count; ++i) options[i] = {exporters[i].option, 0, "", exporters[i].help};
  return options;
}

// The exports a run writes, one flag per row of `exporters`.
struct ExportChoice {
  std::array<bool, export_count> chosen{};
  // Chooses the export whose switch is `option` ("--csv"), if any.
  void choose(std::string_view option);
  bool any() const;
};

// `bpd` with its ".bpd" ending replaced by `extension` (".csv"), or with
// `extension` added when it has no such ending.
std::string beside(std::string_view bpd, std::string_view extension);

// The names of the files committing the output `bpd` writes: `bpd`, then
// each chosen export beside it.
std::vector<std::string> result_files(const ExportChoice& choice, std::string_view bpd);

// The chosen exports of one result, each complete in its temporary file
// until the result is committed.
struct PreparedExports {
  struct File {
    std::string name;  // as reported, beside the output
    platform::OutFile file;
  };
  std::array<File, export_count> files;
  int count = 0;
  void clear();
};

// Writes the chosen exports of `source` beside the output `bpd` in
// `directory` to their temporary files, in the table's order; the first
// that cannot be written throws its F report (and none after it is tried).
void prepare_exports(const ExportChoice& choice, const std::string& directory, std::string_view bpd,
                     const ExportSource& source, PreparedExports& out);

}  // namespace app
