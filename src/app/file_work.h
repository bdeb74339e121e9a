// The part of one file's processing that needs no console: read, check,
// ascend, reduce and write the result to its temporary file, in a lane of
// its own. It runs on a worker thread or inline; the console program
// commits the outcome in list order (and only then puts the result file in
// place).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/recorded_events.h"
#include "app/run_parameters.h"
#include "core/failure.h"
#include "core/text_field.h"
#include "reduce/reduce.h"
#include "reduce/workspace.h"
#include "platform/platform.h"
#include "spc/readsc.h"
#include "spc/writsc.h"

namespace app {

struct Lane {
  reduce::Workspace workspace;
  std::array<unsigned char, spc::read_block_size> block{};
  std::array<unsigned char, spc::write_block_size> write_block{};
  RecordedEvents events;
  core::Text<110> output_name{};  // the result's name, from the output folder and input name
  platform::OutFile output;       // the result, complete in its temporary file
  // The outcome of the file last computed in this lane.
  bool read_done = false;  // the input was read: its report block is due
  std::optional<core::Failure> failure;
  reduce::Reduced reduced;
};

// Reads the file `opened` in `directory` (reported as `name`'s field),
// reduces it with p's settings and writes the result to the temporary file
// of its output name; every failure is kept in the lane.
void compute_file(const RunParameters& p, const std::string& directory, const std::string& opened,
                  std::string_view name, Lane& lane);

// Refuses a spectrum whose y-type code declares interferogram,
// transmittance or reflectance: reducing it as absorbance gives nonsense.
void refuse_non_absorbance(const core::Spectrum& spectrum, std::string_view name);


}  // namespace app
