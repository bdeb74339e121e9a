/*
 * Lets the table of instrument parameters drive the option list, the reading of values and their
 * description, so that a new row there reaches all three without a change here.
 */
#include "app/verbs/line_shape_options.h"

#include <cstdio>

namespace app {

std::vector<cli::OptionSpec> line_shape_options() {
  std::vector<cli::OptionSpec> out;
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    out.push_back({p.option, 0, p.value_name, p.help});
  }
  return out;
}

bool read_line_shape_options(const cli::Arguments& a, transform::LineShapeModel& model,
                             std::string& error) {
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    const auto text = a.value(p.option);
    // An option not given leaves the model's own value.
    if (!text) continue;
    const auto v = cli::real_value(p.option, *text, error);
    if (!v) return false;
    if (!transform::within(p, *v)) {
      error = cli::outside_limits(p.option, *text, p.range_text);
      return false;
    }
    // The row's member pointer picks the field. Values are stored one by one, so after a failure
    // the model may already hold those of earlier rows.
    model.*p.field = *v;
  }
  return true;
}

std::string line_shape_description(const transform::LineShapeModel& model, std::size_t width) {
  std::string out;
  for (const transform::InstrumentParameter& p : transform::instrument_parameters()) {
    const double v = model.*p.field;
    if (v == 0.0) continue;
    std::string name = std::string(p.display_name) + ":";
    // Only pads: a name longer than `width` stays whole.
    if (name.size() < width) name.resize(width, ' ');
    char value[40];
    std::snprintf(value, sizeof value, "%.6g", v);
    out += name;
    out += value;
    if (!p.unit.empty()) out.append(" ").append(p.unit);
    out += "\n";
  }
  return out;
}

}  // namespace app
