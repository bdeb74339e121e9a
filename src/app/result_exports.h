// The optional files written beside each .bpd: NAME.csv, NAME.jdx, NAME.svg.
#pragma once

#include <string>
#include <string_view>

#include "core/spectrum.h"
#include "reduce/reduce.h"
#include "reduce/settings.h"

namespace app {

struct ExportChoice {
  bool csv = false;
  bool jcamp = false;
  bool plot = false;
  bool any() const { return csv || jcamp || plot; }
};

// `bpd` with its ".bpd" ending replaced by `extension` (".csv"), or with
// `extension` added when it has no such ending.
std::string beside(std::string_view bpd, std::string_view extension);

// Writes the chosen exports of the result `r` beside the output `bpd` in
// `directory`. `input` is the file's input after the reduction (its y holds
// transmittance); `name` the input name as listed. Each file is written
// whole or not at all; a failure throws its F report.
void write_exports(const ExportChoice& choice, const std::string& directory, std::string_view bpd,
                   std::string_view name, const core::Spectrum& input, const reduce::Reduced& r,
                   const reduce::Settings& settings);

// Writes `bytes` as the file `name` in `directory`, replacing it whole.
void write_output_file(const std::string& directory, std::string_view name, std::string_view bytes);

}  // namespace app
