// The instrument line shape as one value: the apodization and the three ways
// a real interferometer departs from a perfect one. The value travels whole
// from the options to the transform; a new instrument parameter is a field
// here, a row of the table below and its physics where the shape is made.
//
// Conventions (those of the line-shape literature; where it differs, the
// choice is said):
// - field_of_view: the FULL angle of the circular aperture, mrad (the half
//   angle is a = field_of_view / 2). A ray at angle t sees the wavenumber
//   nu cos(t), uniformly in cos(t) over the aperture, so a line at nu0
//   spreads into a box from nu0 cos(a) (about nu0 (1 - a^2/2)) up to nu0:
//   width nu0 (1 - cos a), centre moved down by half of it. See
//   field_of_view.h for how a reduction applies it.
// - phase: a constant phase error phi, rad. The shape is
//     ILS(d) = 2 int_0^L w(x) m(x) cos(2 pi x d - phi) dx,   d = nu - nu0,
//   so a positive phase raises the shape's high-wavenumber side (d > 0) and
//   lowers its low side. The shape's area is cos(phi) times the apodized
//   one's; a reduction divides by it, as the ratio against a background
//   taken through the same instrument does, so a flat transmittance stays
//   flat (near phi = +-pi/2 the shape has almost no area and the ratio
//   grows without bound).
// - modulation_loss: F, the fraction of modulation efficiency lost at the
//   maximum path difference L, linear in the path: m(x) = 1 - F x / L.
// With all three 0 every result is the apodized one, bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "transform/apodization.h"

namespace transform {

struct LineShapeModel {
  std::int32_t apodization = 0;  // apodization code (apodization.h)
  double field_of_view = 0.0;    // full angle, mrad, 0 .. 1000
  double phase = 0.0;            // phase error, rad, -pi .. pi
  double modulation_loss = 0.0;  // 0 <= F < 1

  // Whether the shape is the apodized one alone.
  bool apodized_only() const {
    return field_of_view == 0.0 && phase == 0.0 && modulation_loss == 0.0;
  }
};

// One instrument parameter beyond the apodization: its option with the
// dashes ("--fov"; Python's keyword is the same without them, '-' as '_'),
// the name of its value and its help in the option lists, the name shown in
// reports, its unit, the values it may take (low <= v <= high, or v < high
// when high_open) and those as text for refusals, and its field.
struct InstrumentParameter {
  std::string_view option;
  std::string_view value_name;
  std::string_view help;
  std::string_view display_name;
  std::string_view unit;
  double low;
  double high;
  bool high_open;
  std::string_view range_text;
  double LineShapeModel::*field;
};

inline constexpr InstrumentParameter instrument_parameter_table[] = {
    {"--fov", "MRAD",
     "field of view: the full angle of the aperture,\nmrad, 0 to 1000 (default 0)",
     "field of view", "mrad", 0.0, 1000.0, false, "0 to 1000 mrad (the full angle)",
     &LineShapeModel::field_of_view},
    {"--phase", "RAD",
     "phase error, rad, -pi to pi (default 0); a\npositive one raises a line's high-wavenumber\n"
     "side",
     "phase error", "rad", -3.141592653589793, 3.141592653589793, false, "-pi to pi rad",
     &LineShapeModel::phase},
    {"--modulation-loss", "F",
     "fraction of modulation lost at the maximum path\ndifference, linear in the path, 0 <= F < 1\n"
     "(default 0)",
     "modulation loss", "", 0.0, 1.0, true, "0 up to but not including 1",
     &LineShapeModel::modulation_loss},
};

std::span<const InstrumentParameter> instrument_parameters();
inline constexpr std::size_t instrument_parameter_count = std::size(instrument_parameter_table);

// Whether v is finite and within the parameter's values.
bool within(const InstrumentParameter& parameter, double v);

// The first parameter of `model` outside its values; nullptr when all lie
// within them.
const InstrumentParameter* first_outside(const LineShapeModel& model);

// 1 - cos(a) for the full angle `field_of_view` (mrad), a its half: the
// width of a line's box over its wavenumber.
double field_of_view_spread(double field_of_view);

// The interferogram's weight w(x) m(x) of a model: the apodization times
// the modulation left at path difference x, for the apodization length L.
class InterferogramWeight {
 public:
  // An unknown apodization code gives a weight that is not valid().
  explicit InterferogramWeight(const LineShapeModel& model);
  bool valid() const { return apodization_ != nullptr; }
  double operator()(double x, double L) const {
    const double w = apodization_(x, L);
    return loss_ == 0.0 ? w : w * (1.0 - loss_ * x / L);
  }

 private:
  ApodizationFunction apodization_;
  double loss_;
};

}  // namespace transform
