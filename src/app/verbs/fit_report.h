// What the fitting verbs (match and quantify) print alike: numbers in a
// printf format, apodization names, widths on screen, and the lines on
// which points were fitted and which ranges were searched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace app {

// `v` in the printf `format` (one double), at most 63 characters.
std::string formatted(const char* format, double v);

// The apodization's name, as the tables and plots show it.
std::string apodization_label(std::int32_t code);

// Columns on screen of UTF-8 text: '±' is two bytes and one column.
std::size_t columns_of(const std::string& text);

// Where a fit looked: the measured points fitted and the ranges searched,
// as match and quantify results both give them.
struct SearchedRanges {
  std::int32_t points = 0;  // measured points fitted
  double window_low = 0.0;  // the wavenumbers fitted, cm-1
  double window_high = 0.0;
  double measured_spacing = 0.0;
  double resolution_min = 0.0;
  double resolution_max = 0.0;
  double max_shift = 0.0;    // 0 when held
  double stretch_min = 0.0;  // both 0 when held
  double stretch_max = 0.0;
};

template <class Result>
SearchedRanges searched_ranges(const Result& r) {
  return {r.points,         r.window_low,     r.window_high, r.measured_spacing, r.resolution_min,
          r.resolution_max, r.max_shift,      r.stretch_min, r.stretch_max};
}

// "Measured:  NAME (N points; M fitted from LO to HI cm-1, every D cm-1)"
// with its line end; `file_points` are the points the file holds.
std::string measured_line(const std::string& name, std::size_t file_points, const SearchedRanges& s);

// "Searched:  resolution ... cm-1, shift ..., stretch ...", without a line end.
std::string searched_line(const SearchedRanges& s);

}  // namespace app
