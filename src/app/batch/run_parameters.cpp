/*
 * Fills the run's parameters with one ValueReader call per value, so the order of the calls is the
 * file's record order and must not change. A null value leaves its field as it was. The
 * apodization code is looked up only after everything has been read.
 */
#include "app/batch/run_parameters.h"

#include <string>

#include "core/errors.h"
#include "transform/apodization.h"

namespace app {

void read_parameters(app::ValueReader& file, RunParameters& p) {
  file.read_integer(p.file_count);
  // This must come before the loop, which indexes an array of max_files names; a zero or negative
  // count reads no names.
  if (p.file_count > max_files) {
    throw core::ArgumentError("Too many input files: " + std::to_string(p.file_count) +
                              " listed, at most " + std::to_string(max_files) + " allowed");
  }
  for (std::int32_t i = 0; i < p.file_count; ++i)
    file.read_text(p.input_names[static_cast<std::size_t>(i)]);
  file.read_text(p.output_folder);
  reduce::Settings& s = p.settings;
  file.read_integer(s.adjust_resolution);
  file.read_real(s.resolution);
  file.read_real(s.shift);
  file.read_integer(s.line_shape.apodization);
  file.read_real(s.window_low);
  file.read_real(s.window_high);
  // Any code but 0 is followed by the two factors; only 1 puts them to use.
  std::int32_t scaling_code = 0;
  // A null value leaves the code at 0, so no factors are read.
  file.read_integer(scaling_code);
  if (scaling_code != 0) {
    file.read_real(s.scale_factor1);
    file.read_real(s.scale_factor2);
  }
  s.scale_absorbance = scaling_code == 1;
  if (transform::apodization_of(s.line_shape.apodization) == nullptr) {
    throw core::ArgumentError("Apodization code " + std::to_string(s.line_shape.apodization) +
                              " is not one of 0 to " +
                              std::to_string(transform::apodization_count - 1));
  }
}

}  // namespace app
