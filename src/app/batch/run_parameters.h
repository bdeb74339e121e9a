// The settings of a run, read once from the parameter file.
#pragma once

#include <array>
#include <cstdint>

#include "app/batch/output_name.h"
#include "app/batch/value_reader.h"
#include "core/text_field.h"
#include "reduce/settings.h"

namespace app {

constexpr std::int32_t max_files = 100;

struct RunParameters {
  std::int32_t file_count = 0;
  std::array<InputName, max_files> input_names{};
  OutputFolder output_folder{};
  reduce::Settings settings;
};

// Reads every record in order. A count above max_files and an apodization
// code outside the apodization table throw core::ArgumentError.
void read_parameters(app::ValueReader& file, RunParameters& p);

}  // namespace app
