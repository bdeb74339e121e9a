// A picture of the input and the reduced spectrum, as a standalone SVG.
#pragma once

#include <span>
#include <string>

#include "exports/result_info.h"
#include "exports/svg_frame.h"

namespace exports {

// Where the curves are drawn, in viewBox units; the whole picture is 900 x 500.
inline constexpr svg::Box plot_area{78.0, 880.0, 76.0, 440.0};

// An SVG 1.1 document (UTF-8, no scripts, no external resources) showing
// the input spectrum as a thin grey line and the reduced spectrum as a
// strong line over it, wavenumber decreasing to the right, absorbance
// upward, with ticks at 1-2-5 steps, axis titles and a legend that names
// the input and the settings in `info`.
//
// input_x/input_y: the input points to draw (the first min(sizes) of them),
// in any order; they are drawn in ascending wavenumber. Non-finite points
// are left out. Where more points share one unit of plot width than can be
// told apart, each such column keeps its first, lowest, highest and last
// point, so narrow lines stay visible.
// output_x/output_y: the reduced spectrum, treated the same way.
//
// The wavenumber axis spans the points' range, limited to the window
// [info.window_low, info.window_high] when that leaves a non-empty range;
// points outside it are left out. All text taken from `info` is escaped
// and cleaned to valid XML.
std::string svg_plot(std::span<const double> input_x, std::span<const double> input_y,
                     std::span<const double> output_x, std::span<const double> output_y,
                     const ResultInfo& info);

}  // namespace exports
