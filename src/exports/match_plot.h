// A picture of a match, as a standalone SVG: the measured spectrum with the
// matched reference over it in the upper panel, the residual in the lower
// one, both on one wavenumber axis (decreasing to the right).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace exports {

struct MatchPlotText {
  std::string title;     // e.g. the two file names
  std::string settings;  // e.g. "norton-beer-medium, R 0.5000 cm-1, shift +0.1200 cm-1"
};

// x: the measured wavenumbers (cm-1, ascending); measured, matched: the
// absorbances there. Non-finite points are left out. Text is escaped.
std::string match_plot(std::span<const double> x, std::span<const double> measured,
                       std::span<const double> matched, const MatchPlotText& text);

// One part of a fit drawn over the measured spectrum, such as one gas's
// share of a mixture.
struct PlotPart {
  std::string name;
  std::vector<double> y;  // at the same wavenumbers
};

// The same picture for a fit made of parts: each part drawn in its own
// colour and named in the legend, the fit labelled "fit".
std::string fit_plot(std::span<const double> x, std::span<const double> measured,
                     std::span<const double> fitted, std::span<const PlotPart> parts,
                     const MatchPlotText& text);

}  // namespace exports
