/*
 * Brings spectra of any supported format to one form, ascending absorbance, and writes text
 * results to temporary files. Loading goes in a fixed order: read, pass on warnings, find the
 * spacing, raise low transmittances, convert, then put in ascending order.
 */
#include "app/verbs/loaded_spectrum.h"

#include <algorithm>
#include <utility>

#include "app/files/spectrum_file.h"
#include "app/verbs/verb_support.h"
#include "core/file_errors.h"
#include "core/spectrum.h"
#include "platform/platform.h"
#include "readers/file_formats.h"
#include "readers/file_spectrum.h"
#include "readers/ordinate_units.h"
#include "reduce/ascend.h"
#include "reduce/select_points.h"
#include "reduce/settings.h"

namespace app {

namespace {

// A measured transmittance at or below the floor has no absorbance to fit:
// such points are raised to the floor, and one warning gives their count
// and range.
void floor_transmittance(readers::FileSpectrum& f, const std::string& name,
                         console::ConsoleIo& io) {
  // Percent values are 100 times the fraction, and so is their floor.
  const double floor = f.ordinate == readers::Ordinate::transmittance_percent
                            ? 100.0 * reduce::default_min_transmittance
                            : reduce::default_min_transmittance;
  reduce::Floored floored;
  for (std::size_t i = 0; i < f.y.size() && i < f.x.size(); ++i) {
    // Written as a negated test so that a NaN, which compares false, is left as it is.
    if (!(f.y[i] < floor)) continue;
    f.y[i] = floor;
    const double x = f.x[i];
    // The first raised point starts the range, and min and max widen it whichever way the file
    // runs: 2100, 2050, 2080 gives 2050 to 2100.
    if (floored.count == 0) {
      floored.low = x;
      floored.high = x;
    }
    floored.low = std::min(floored.low, x);
    floored.high = std::max(floored.high, x);
    ++floored.count;
  }
  if (floored.count > 0) {
    complain_about(io, name,
                   "warning: " + floor_warning(floored, reduce::default_min_transmittance, FlooredPoints::input));
  }
}

}  // namespace

LoadedSpectrum load_absorbance(const std::string& folder, const std::string& name, console::ConsoleIo& io,
                               int block) {
  LoadedSpectrum l;
  readers::FileSpectrum f = readers::read_spectrum(folder, name, readers::ReadChoice{block});
  for (const std::string& w : f.warnings) complain_about(io, name, "warning: " + w);
  // Taken while f still holds its points, which are moved out below.
  const double spacing = reduction_spacing(f, name);
  if (readers::is_transmittance(f.ordinate)) {
    // Must precede the conversion, as the logarithm of zero or a negative value gives no usable
    // absorbance.
    floor_transmittance(f, name, io);
    l.y = readers::absorbance(f);
  } else {
    l.y = std::move(f.y);
  }
  l.x = std::move(f.x);
  core::Spectrum s;
  s.x = l.x;
  s.y = l.y;
  s.npts = static_cast<std::int32_t>(l.x.size());
  s.spacing = spacing;
  reduce::ascend(s);
  // Taken from s after ascend(), not from the value passed in.
  l.spacing = s.spacing;
  l.spc = f.format == readers::Format::spc;
  return l;
}

void warn_of_clamped(console::ConsoleIo& io, const std::string& name, const reduce::Clamped& clamped) {
  if (clamped.count > 0) complain_about(io, name, "warning: " + clamped_warning(clamped));
}

void prepare_text_file(const std::filesystem::path& path, const std::string& text, platform::OutFile& f) {
  const std::string name = path.string();
  const platform::OpenStatus opened = f.create(name);
  if (opened != platform::OpenStatus::ok) throw core::open_error(opened, name);
  platform::IoStatus s = f.write(text.data(), text.size());
  // Finishes only after a good write, so check_written gets the first failure. The file is not yet
  // in its place: the caller publishes it.
  if (s == platform::IoStatus::ok) s = f.finish();
  core::check_written(s, name);
}

}  // namespace app
