// What the fitting verbs (match and quantify) print alike: numbers in a
// printf format, apodization names, widths on screen, and the lines on
// which points were fitted and which ranges were searched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/formatted.h"
#include "fit/quantify.h"
#include "fit/fit_setup.h"
#include "fit/instrument_fit.h"
#include "transform/line_shape_model.h"

namespace app {

// `v` in the printf `format` (one double).
using core::formatted;

// The apodization's name, as the tables and plots show it.
std::string apodization_label(std::int32_t code);

// Columns on screen of UTF-8 text: '±' is two bytes and one column.
std::size_t columns_of(const std::string& text);

// `s` with blanks after it up to `width` columns on screen.
std::string padded(const std::string& s, std::size_t width);

// A quantification's fitted points, one a line: wavenumber, measured, fit,
// residual and each reference's share (share_1, share_2, ...).
std::string quantification_csv(const fit::QuantifyResult& r);

// "value ± error", the error to two significant digits and the value to
// the same decimal place; "value ± ?" when the error is unknown.
std::string with_error(double v, double e);

// "Measured:  NAME (N points; M fitted from LO to HI cm-1, every D cm-1)"
// with its line end; `file_points` are the points the file holds.
std::string measured_line(const std::string& name, std::size_t file_points, const fit::SearchSummary& s);

// "Searched:  resolution ... cm-1, shift at the window's centre (C cm-1)
// ..., stretch ...", without a line end.
std::string searched_line(const fit::SearchSummary& s);

// Whether the results show the line-shape parameter p: searched, or held
// away from 0 (held at 0, as by default, the results stay as they were).
bool shows(const fit::SearchSummary& s, const transform::InstrumentParameter& p);

// p's name in JSON and Python: its option without the dashes, '-' as '_'
// ("fov", "modulation_loss").
std::string parameter_key(const transform::InstrumentParameter& p);

// "field of view/mrad": p's column heading in a table.
std::string parameter_heading(const transform::InstrumentParameter& p);

// The value of p in `f` with its error ("held" when held) and bound mark,
// as the tables show it; `with_unit`: the unit after the value.
std::string parameter_cell(const fit::SearchSummary& s, const fit::InstrumentFigures& f,
                           const transform::InstrumentParameter& p, bool with_unit);

// The JSON members of the line-shape parameters shown: "key": v,
// "key_error": e, "key_at_bound": b, each member after `separator` (", "
// or ","), with `colon` (": " or ":") between name and value.
std::string line_shape_json(const fit::SearchSummary& s, const fit::InstrumentFigures& f,
                            std::string_view separator, std::string_view colon);

// The JSON members of the ranges searched beyond the older ones: the
// shift's when it is not -max_shift..max_shift ("shift_range"), each
// line-shape parameter's shown ("fov_range"), after `separator`; `suffix`
// ends each name ("_range", or "" inside an object of ranges).
std::string ranges_json(const fit::SearchSummary& s, std::string_view separator, std::string_view colon,
                        std::string_view suffix);

// A note for each line-shape parameter on an end of its range that is not
// the end of its values: "the best <name> lies on an end of the range
// searched (LO to HI UNIT); widen it with --opt MIN:MAX."
std::vector<std::string> line_shape_bound_notes(const fit::SearchSummary& s, const fit::InstrumentFigures& f);

// "Scale:     shift at the window's centre C cm-1 = shift + stretch * C",
// without a line end: where the centre shift the tables show lies.
std::string scale_line(const fit::SearchSummary& s);

// Where a fit's residual holds its misfit, in words (no full stop): a step
// that takes a third of it, else a tenth of the window that does, else
// spread across the window (like noise, or not).
std::string what_remains(const fit::InstrumentFigures& f);

}  // namespace app
