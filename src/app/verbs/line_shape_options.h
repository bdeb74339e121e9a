// The command-line options of the instrument parameters beyond the
// apodization (--fov, --phase, --modulation-loss), one per row of the
// table in transform/line_shape_model.h.
#pragma once

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "transform/line_shape_model.h"

namespace app {

// The options, in the table's order.
std::vector<cli::OptionSpec> line_shape_options();

// Reads those given into `model`; false (with `error`, which names the
// values taken) when one is not a number or lies outside its values.
bool read_line_shape_options(const cli::Arguments& a, transform::LineShapeModel& model,
                             std::string& error);

// Lines describing the parameters of `model` that are not 0, each as
// "<name>: <value> <unit>", the name padded to `width` characters.
std::string line_shape_description(const transform::LineShapeModel& model, std::size_t width);

}  // namespace app
