/*
 * Uses the size recorded in the caller's structure to decide which fields may be read, then checks
 * them and copies them into the engine's types. The size check has to come first, because the
 * reads of the later fields depend on it. checked_settings leaves the apodization and line shape
 * to checked_line_shape, which also works on its own and so repeats the size check.
 */
#include "checked_settings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/resolution_range.h"
#include "guarded_call.h"
#include "transform/apodization.h"
#include "transform/line_shape_model.h"

namespace capi {
namespace {

// The sizes of the settings before the label choice, before the
// transmittance fields (padded to its doubles) and before the line shape's
// fields were added.
constexpr std::size_t settings_size_without_labels = offsetof(ftsd_settings, batch_labels);
constexpr std::size_t settings_size_without_transmittance = offsetof(ftsd_settings, min_transmittance);
constexpr std::size_t settings_size_without_line_shape = offsetof(ftsd_settings, fov);

// Only the four exact sizes pass, so a size between two layouts is refused rather than rounded
// down. Every accepted size reaches at least up to batch_labels, so the fields before it can be
// read without a further test.
void require_known_size(const ftsd_settings& s) {
  require(s.size == sizeof(ftsd_settings) || s.size == settings_size_without_labels ||
              s.size == settings_size_without_transmittance ||
              s.size == settings_size_without_line_shape,
          "settings not filled by ftsd_settings_init");
}

}  // namespace

void require_resolution(double r) {
  require(core::resolution_in_range(r),
          "resolution must lie in " + core::resolution_range_text() + ", not " + number_text(r));
}

void require_apodization(int code) {
  require(transform::apodization_of(code) != nullptr,
          "apodization code outside 0.." + std::to_string(transform::apodization_count - 1));
}

transform::LineShapeModel checked_line_shape(const ftsd_settings& s) {
  require_known_size(s);
  require_apodization(s.apodization);
  transform::LineShapeModel model;
  model.apodization = s.apodization;
  // Only the full layout holds these three fields; reading them from a shorter one would run past
  // what the caller filled. A shorter one keeps the model's defaults, which still go through the
  // range check below.
  if (s.size == sizeof(ftsd_settings)) {
    model.field_of_view = s.fov;
    model.phase = s.phase;
    model.modulation_loss = s.modulation_loss;
  }
  if (const transform::InstrumentParameter* p = transform::first_outside(model)) {
    // The message reuses the option's name without its first two characters and with underscores
    // for hyphens, so --a-b would be reported as a_b.
    std::string name(p->option.substr(2));
    for (char& c : name) c = c == '-' ? '_' : c;
    require(false, name + " must lie in " + std::string(p->range_text) + ", not " +
                       number_text(model.*p->field));
  }
  return model;
}

ReductionSettings checked_settings(const ftsd_settings& s) {
  require_known_size(s);
  const bool has_labels = s.size != settings_size_without_labels;
  // An ordering test is enough here because the size is already known to be one of the four: it
  // takes in the two longest layouts.
  const bool has_transmittance = s.size >= settings_size_without_line_shape;

  // The has_labels test must stay first, as it keeps batch_labels from being read in the shortest
  // layout.
  require(!has_labels || s.batch_labels == 0 || s.batch_labels == 1,
          "batch_labels must be 0 or 1");
  require_resolution(s.resolution);
  require(s.adjust_resolution == 0 || s.adjust_resolution == 1,
          "adjust_resolution must be 0 or 1");
  require(std::isfinite(s.shift), "shift must be finite");
  require(std::isfinite(s.window_low) && std::isfinite(s.window_high), "window limits must be finite");
  // Only equal limits are refused, since reversed ones are put in order below: 1200 to 900 becomes
  // 900 to 1200.
  require(s.window_low != s.window_high, "window must span more than one wavenumber, not " +
                                            number_text(s.window_low) + " to " + number_text(s.window_high));
  require(s.scale == 0 || s.scale == 1, "scale must be 0 or 1");
  require(std::isfinite(s.scale_factor1) && std::isfinite(s.scale_factor2), "scale factors must be finite");
  ReductionSettings checked;
  reduce::Settings& p = checked.engine;
  p.adjust_resolution = s.adjust_resolution;
  p.resolution = s.resolution;
  p.shift = s.shift;
  p.line_shape = checked_line_shape(s);
  // Either order: the infrared habit writes windows high to low.
  p.window_low = std::min(s.window_low, s.window_high);
  p.window_high = std::max(s.window_low, s.window_high);
  p.scale_absorbance = s.scale == 1;
  p.scale_factor1 = s.scale_factor1;
  p.scale_factor2 = s.scale_factor2;
  // A structure without the field gets the same labels as one that sets batch_labels to 0.
  p.labels = has_labels && s.batch_labels == 1 ? reduce::Labels::batch
                                               : reduce::Labels::values_own;
  // The batch form's points come from all the input its transform holds.
  p.needed_part_only = p.labels == reduce::Labels::values_own;
  if (has_transmittance) {
    require(s.transmittance == 0 || s.transmittance == 1, "transmittance must be 0 or 1");
    // Written as conditions to meet, so NaN fails both and is refused; exactly 1 is refused too,
    // while 0 is passed on unchanged.
    require(s.min_transmittance == 0.0 || (s.min_transmittance > 0.0 && s.min_transmittance < 1.0),
            "min_transmittance must be 0 or above 0 and below 1");
    p.min_transmittance = s.min_transmittance;
    checked.transmittance = s.transmittance == 1;
  }
  return checked;
}

}  // namespace capi
