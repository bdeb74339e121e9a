#include "cli/fit_options.h"

#include <algorithm>
#include <limits>

#include "core/resolution_range.h"
#include "transform/apodization.h"
#include "transform/line_shape_model.h"

namespace cli {

namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();

constexpr transform::HelpText apodization_choices =
    transform::apodization_help("one apodization: ", " (default: every one, the best kept)", 48);

std::string_view apply_resolution(const ParameterSetting& s, fit::FitOptions& o) {
  if (s.held()) return "is one resolution: the fit searches MIN:MAX only";
  o.resolution_min = s.low;
  o.resolution_max = s.high;
  return {};
}

// A symmetric range is the older -S:S (max_shift); any other range, or a
// shift held away from 0, goes to shift_min .. shift_max (fit_setup.h).
std::string_view apply_shift(const ParameterSetting& s, fit::FitOptions& o) {
  o.fit_shift = !(s.held() && s.low == 0.0);
  o.max_shift = 0.0;
  o.shift_min = o.shift_max = 0.0;
  if (!s.held() && s.low == -s.high) {
    o.max_shift = s.high;
  } else if (o.fit_shift) {
    o.shift_min = s.low;
    o.shift_max = s.high;
  }
  return {};
}

std::string_view apply_stretch(const ParameterSetting& s, fit::FitOptions& o) {
  o.fit_stretch = !(s.held() && s.low == 0.0);
  if (o.fit_stretch) {
    o.stretch_min = s.low;
    o.stretch_max = s.high;
  }
  return {};
}

// A line-shape parameter (the k-th row of transform/line_shape_model.h):
// held at its value or searched between the ends.
template <std::size_t k>
std::string_view apply_shape(const ParameterSetting& s, fit::FitOptions& o) {
  const transform::InstrumentParameter& p = transform::instrument_parameter_table[k];
  o.shape_min.*p.field = s.low;
  o.shape_max.*p.field = s.high;
  return {};
}

constexpr const transform::InstrumentParameter& fov_row = transform::instrument_parameter_table[0];
constexpr const transform::InstrumentParameter& phase_row = transform::instrument_parameter_table[1];
constexpr const transform::InstrumentParameter& loss_row = transform::instrument_parameter_table[2];
static_assert(fov_row.field == &transform::LineShapeModel::field_of_view &&
                  phase_row.field == &transform::LineShapeModel::phase &&
                  loss_row.field == &transform::LineShapeModel::modulation_loss,
              "the fit's line-shape rows follow the table's order");

// "-0.1 to 0.1": the stretch's limits as messages give them.
constexpr std::string_view stretch_limits_text = "-0.1 to 0.1";
static_assert(fit::largest_stretch == 0.1, "the stretch's limits text follows its limit");

constexpr InstrumentParameter parameters[] = {
    {{"--resolution", 'r', "MIN:MAX",
      "search resolutions MIN..MAX cm-1 (default: 2 to\n32 times the measured spacing)"},
     core::min_resolution, core::max_resolution, "1e-06 to 1e+06 cm-1", false, apply_resolution},
    {{"--shift", 0, "S|MIN:MAX",
      "hold the shift at S cm-1 (at 0 cm-1; the stretch\nthen turns the scale about 0 cm-1) or search\n"
      "shifts MIN..MAX cm-1 at the window's centre\n(default: four times the finest resolution\n"
      "searched either way)"},
     -unbounded, unbounded, "", false, apply_shift},
    {{"--stretch", 0, "E|MIN:MAX",
      "hold the stretch at E or search stretches\nMIN..MAX, within -0.1:0.1 (default:\n-0.005:0.005)"},
     -fit::largest_stretch, fit::largest_stretch, stretch_limits_text, false, apply_stretch},
    {{fov_row.option, 0, "MRAD|MIN:MAX",
      "hold the field of view (the full angle of the\naperture, mrad) at MRAD or search MIN..MAX,\n"
      "within 0:1000 (default: held at 0)"},
     fov_row.low, fov_row.high, fov_row.range_text, fov_row.high_open, apply_shape<0>},
    {{phase_row.option, 0, "RAD|MIN:MAX",
      "hold the phase error (rad; a positive one raises\na line's high-wavenumber side) at RAD or search\n"
      "MIN..MAX, within -pi:pi (default: held at 0)"},
     phase_row.low, phase_row.high, phase_row.range_text, phase_row.high_open, apply_shape<1>},
    {{loss_row.option, 0, "F|MIN:MAX",
      "hold the modulation loss at the maximum path\ndifference at F or search MIN..MAX, within 0\n"
      "up to 1 (default: held at 0)"},
     loss_row.low, loss_row.high, loss_row.range_text, loss_row.high_open, apply_shape<2>},
};

constexpr OlderSpelling older[] = {
    {{"--max-shift", 0, "S", "the same as --shift -S:S"}, "--shift", false},
    {{"--no-shift", 0, "", "the same as --shift 0"}, "--shift", true},
    {{"--no-stretch", 0, "", "the same as --stretch 0"}, "--stretch", true},
};

constexpr OptionSpec window_option{"--window", 'w', "LO:HI", "fit only LO..HI cm-1 (default: where all overlap)"};
constexpr OptionSpec apodization_option{"--apodization", 'a', "APOD", apodization_choices.view()};
constexpr OptionSpec degree_option{"--baseline-degree", 0, "N",
                                   "baseline polynomial of degree N, 0 to 3\n(default: 1)"};
constexpr OptionSpec model_option{
    "--model", 0, "MODEL",
    "absorbance (default): the amounts scale the\nreferences before the reduction; linear: they\nscale the "
    "reduced references (faster, exact for\nweak bands only)"};
constexpr OptionSpec hold_options[] = {
    {"--no-scale", 0, "", "hold the scale at 1"},
    {"--no-baseline", 0, "", "hold the baseline at 0"},
};

// Whether an --apodization value asks for every apodization ("all", any case).
bool is_all(std::string_view text) {
  return text.size() == 3 && std::equal(text.begin(), text.end(), "all", [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

std::string refusal(std::string_view option, std::string_view text, std::string_view why) {
  return refused_value(option, text, why);
}

// The setting of `parameter` its last given spelling asks for; false with
// `error` when unusable. Nothing given leaves `options` as they are.
bool read_parameter(const Arguments& given, const InstrumentParameter& parameter, fit::FitOptions& options,
                    std::string& error) {
  std::string_view last = parameter.option.name;
  for (const OlderSpelling& o : older)
    if (o.parameter == parameter.option.name && given.last_position(o.option.name) > given.last_position(last))
      last = o.option.name;
  if (given.last_position(last) < 0) return true;
  const std::optional<std::string> value = given.value(last);
  if (last == parameter.option.name) return apply_parameter(parameter, *value, options, error);
  ParameterSetting setting;  // an older spelling: held at 0, or -S:S
  if (value) {
    const auto s = positive_value(last, *value, error);
    if (!s) return false;
    setting = {-*s, *s};
  }
  if (const std::string_view why = parameter.apply(setting, options); !why.empty()) {
    error = refusal(last, value.value_or(""), why);
    return false;
  }
  return true;
}

}  // namespace

std::span<const InstrumentParameter> instrument_parameters() { return parameters; }
std::span<const OlderSpelling> older_spellings() { return older; }

std::vector<OptionSpec> fit_option_specs(bool holds) {
  std::vector<OptionSpec> table{window_option, apodization_option};
  for (const InstrumentParameter& p : parameters) {
    table.push_back(p.option);
    for (const OlderSpelling& o : older)
      if (o.parameter == p.option.name) table.push_back(o.option);
  }
  table.push_back(degree_option);
  table.push_back(model_option);
  if (holds) table.insert(table.end(), std::begin(hold_options), std::end(hold_options));
  return table;
}

bool apply_parameter(const InstrumentParameter& parameter, std::string_view text, fit::FitOptions& options,
                     std::string& error) {
  const std::string_view name = parameter.option.name;
  ParameterSetting setting;
  if (text.find(':') != std::string_view::npos) {
    const auto range = range_value(name, text, error);
    if (!range) return false;
    setting = {range->first, range->second};
  } else {
    const auto value = real_value(name, text, error);
    if (!value) return false;
    setting = {*value, *value};
  }
  const bool high_within = parameter.highest_open ? setting.high < parameter.highest
                                                  : setting.high <= parameter.highest;
  if (!(setting.low >= parameter.lowest && high_within)) {
    error = outside_limits(name, text, parameter.limits_text);
    return false;
  }
  if (const std::string_view why = parameter.apply(setting, options); !why.empty()) {
    error = refusal(name, text, why);
    return false;
  }
  return true;
}

bool read_fit_options(const Arguments& given, fit::FitOptions& options, std::string& error) {
  if (const auto w = given.value(window_option.name)) {
    const auto v = window_value(window_option.name, *w, error);
    if (!v) return false;
    options.window_low = v->first;
    options.window_high = v->second;
  }
  if (const auto apod = given.value(apodization_option.name); apod && !is_all(*apod)) {
    options.apodization = transform::apodization_from_text(*apod);
    if (options.apodization < 0) {
      error = "option " + quoted(apodization_option.name) + ": unknown apodization " + quoted(*apod);
      return false;
    }
  }
  for (const InstrumentParameter& p : parameters)
    if (!read_parameter(given, p, options, error)) return false;
  if (const auto d = given.value(degree_option.name)) {
    if (d->size() != 1 || (*d)[0] < '0' || (*d)[0] - '0' > fit::largest_baseline_degree) {
      error = refusal(degree_option.name, *d, "is not 0, 1, 2 or 3");
      return false;
    }
    options.baseline_degree = (*d)[0] - '0';
  }
  if (const auto m = given.value(model_option.name)) {
    if (*m == "linear") {
      options.model = fit::Model::linear;
    } else if (*m == "absorbance") {
      options.model = fit::Model::absorbance;
    } else {
      error = refusal(model_option.name, *m, "is not absorbance or linear");
      return false;
    }
  }
  if (given.has("--no-scale")) options.fit_scale = false;
  if (given.has("--no-baseline")) options.baseline_degree = -1;
  return true;
}

}  // namespace cli
