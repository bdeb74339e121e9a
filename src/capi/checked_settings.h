// A caller's ftsd_settings checked and turned into the engine's settings.
#pragma once

#include "ftsdegrade.h"
#include "reduce/settings.h"
#include "transform/line_shape_model.h"

namespace capi {

// Refuses a resolution the tool does not take, in the words the command
// line uses.
void require_resolution(double r);

// Refuses a code outside the apodization table, saying which codes there are.
void require_apodization(int code);

// The line-shape model of *s (the fields its size covers): an unknown
// apodization, or a field of view, phase error or modulation loss outside
// its values, is refused naming the field and the values it takes.
transform::LineShapeModel checked_line_shape(const ftsd_settings& s);

// The settings of a reduction as the engine takes them, and whether y holds
// transmittance.
struct ReductionSettings {
  reduce::Settings engine;
  bool transmittance = false;
};

// Checks every field of *s the size it records covers (the structure of an
// older header lacks the fields added since) and converts them; the fields
// it lacks keep their defaults.
ReductionSettings checked_settings(const ftsd_settings& s);

}  // namespace capi
