// The axes of svg_plot: the ranges they show, and their grid, ticks at
// 1-2-5 steps and titles.
#pragma once

#include <string>
#include <vector>

#include "exports/result_info.h"
#include "exports/svg_frame.h"
#include "exports/svg_plot_points.h"

namespace exports::svg_plot_detail {

inline constexpr const char* per_cm = "cm\u207B\u00B9";  // cm⁻¹
inline constexpr const char* minus = "\u2212";

// The wavenumbers shown: the points' range, limited to the window
// [info.window_low, info.window_high] when that leaves a range (the window
// alone when the points span none); never empty.
svg::Range wavenumbers_shown(const std::vector<Point>& input, const std::vector<Point>& result,
                             const ResultInfo& info);

// The absorbances shown: those of the points within `wavenumbers`, with a
// twentieth of their span added above and below; never empty.
svg::Range absorbances_shown(const std::vector<Point>& input, const std::vector<Point>& result,
                             svg::Range wavenumbers);

// The grid lines, the ticks and their labels for the ranges `panel` shows,
// `x` across and `y` upward.
std::string grid_and_ticks(const svg::Panel& panel, svg::Range x, svg::Range y);

// "Wavenumber (cm⁻¹)" under the box and the ordinate's title ("Absorbance",
// or an absorption coefficient and its `units`) upright left of it.
std::string axis_titles(const svg::Box& box, const std::string& units);

}  // namespace exports::svg_plot_detail
