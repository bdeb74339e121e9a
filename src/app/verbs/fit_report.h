// What the fitting verbs (match and quantify) print alike: numbers in a
// printf format, apodization names, widths on screen, and the lines on
// which points were fitted and which ranges were searched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fit/fit_setup.h"
#include "fit/instrument_fit.h"

namespace app {

// `v` in the printf `format` (one double), at most 63 characters.
std::string formatted(const char* format, double v);

// The apodization's name, as the tables and plots show it.
std::string apodization_label(std::int32_t code);

// Columns on screen of UTF-8 text: '±' is two bytes and one column.
std::size_t columns_of(const std::string& text);

// "Measured:  NAME (N points; M fitted from LO to HI cm-1, every D cm-1)"
// with its line end; `file_points` are the points the file holds.
std::string measured_line(const std::string& name, std::size_t file_points, const fit::SearchSummary& s);

// "Searched:  resolution ... cm-1, shift at the window's centre (C cm-1)
// ..., stretch ...", without a line end.
std::string searched_line(const fit::SearchSummary& s);

// "Scale:     shift at the window's centre C cm-1 = shift + stretch * C",
// without a line end: where the centre shift the tables show lies.
std::string scale_line(const fit::SearchSummary& s);

// Where a fit's residual holds its misfit, in words (no full stop): a step
// that takes a third of it, else a tenth of the window that does, else
// spread across the window (like noise, or not).
std::string what_remains(const fit::InstrumentFigures& f);

}  // namespace app
