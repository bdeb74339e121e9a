#include "app/files/spectrum_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "core/errors.h"
#include "core/formatted.h"
#include "readers/number_text.h"
#include "readers/placement.h"

namespace app {

double reduction_spacing(const readers::FileSpectrum& spectrum, std::string_view name) {
  if (spectrum.format == readers::Format::spc && spectrum.header_spacing != 0.0) {
    return spectrum.header_spacing;
  }
  return readers::check_placement(spectrum, name);
}

namespace {

std::string cm(double v) { return core::formatted("%.4f", v); }

}  // namespace

std::vector<std::string> settings_warnings(const reduce::Settings& settings, const core::Spectrum& input,
                                           bool window_given) {
  std::vector<std::string> warnings;
  if (input.npts < 2) return warnings;
  const double spacing = std::fabs(input.spacing);
  const double first = input.x[0];
  const double last = input.x[static_cast<std::size_t>(input.npts - 1)];
  if (settings.resolution < 2.0 * spacing) {
    warnings.push_back("the resolution " + readers::number_text(settings.resolution) +
                       " cm-1 is finer than twice the input's spacing (" + cm(spacing) +
                       " cm-1): there is little or nothing to reduce");
  }
  if (window_given && (settings.window_high <= first || settings.window_low >= last)) {
    warnings.push_back("the window " + readers::number_text(settings.window_low) + ":" +
                       readers::number_text(settings.window_high) + " cm-1 lies outside the input's " +
                       cm(first) + " to " + cm(last) + " cm-1");
  }
  return warnings;
}

std::string floor_warning(const reduce::Floored& floored, double min_transmittance, FlooredPoints which) {
  char range[96];
  std::snprintf(range, sizeof range, " from %.4f to %.4f cm-1", floored.low, floored.high);
  const std::string points = which == FlooredPoints::output ? " output point" : " point";
  return std::to_string(floored.count) + points + (floored.count == 1 ? "" : "s") +
         range + " with a transmittance below " + readers::number_text(min_transmittance) +
         " (at or below zero: no absorbance) written as absorbance " +
         readers::number_text(-std::log10(min_transmittance));
}

std::string clamped_warning(const reduce::Clamped& clamped) {
  char range[96];
  std::snprintf(range, sizeof range, " from %.4f to %.4f cm-1", clamped.low, clamped.high);
  const std::string limit = readers::number_text(reduce::lowest_absorbance);
  return std::to_string(clamped.count) + (clamped.count == 1 ? " input point" : " input points") + range +
         " with an absorbance below " + limit + " (a transmittance above " +
         readers::number_text(std::pow(10.0, -reduce::lowest_absorbance)) +
         ", which no measurement gives: a noisy edge) reduced as absorbance " + limit;
}

void load_input(const readers::FileSpectrum& f, double spacing, reduce::Workspace& ws) {
  const std::size_t n = f.x.size();
  const std::int32_t capacity = ws.limit();
  if (n > static_cast<std::size_t>(capacity)) {
    const auto required = static_cast<std::int32_t>(
        std::min<std::size_t>(n, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
    throw core::CapacityError(core::CapacityError::Stage::read, required, capacity);
  }
  ws.make_room_for_input(n);
  core::Spectrum& input = ws.input();
  std::copy(f.x.begin(), f.x.end(), input.x.begin());
  const bool transmittance = readers::is_transmittance(f.ordinate);
  for (std::size_t i = 0; i < n; ++i) {
    input.y[i] = transmittance ? readers::transmittance_of(f.ordinate, f.y[i]) : f.y[i];
  }
  input.npts = static_cast<std::int32_t>(n);
  input.spacing = spacing;
  input.holds_transmittance = transmittance;
  input.comment = {};
  if (f.format == readers::Format::spc) {
    input.comment = f.header_comment;
  } else {
    std::memcpy(input.comment.data(), f.title.data(), std::min(f.title.size(), input.comment.size()));
  }
  input.spare1 = f.spare1;
  input.spare2 = 0.0;
  input.xtype = core::xtype_wavenumber;
  input.ytype = core::ytype_absorbance;
}

}  // namespace app
