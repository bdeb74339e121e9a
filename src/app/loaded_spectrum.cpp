#include "app/loaded_spectrum.h"

#include <utility>

#include "app/spectrum_file.h"
#include "app/verb_support.h"
#include "core/file_errors.h"
#include "core/spectrum.h"
#include "platform/platform.h"
#include "readers/file_spectrum.h"
#include "readers/ordinate_units.h"
#include "reduce/ascend.h"

namespace app {

LoadedSpectrum load_absorbance(const std::string& name, console::ConsoleIo& io) {
  LoadedSpectrum l;
  readers::FileSpectrum f = read_spectrum("", name);
  for (const std::string& w : f.warnings) complain_about(io, name, "warning: " + w);
  const double spacing = reduction_spacing(f, name);
  l.y = readers::is_transmittance(f.ordinate) ? readers::absorbance(f) : std::move(f.y);
  l.x = std::move(f.x);
  core::Spectrum s;
  s.x = l.x;
  s.y = l.y;
  s.npts = static_cast<std::int32_t>(l.x.size());
  s.spacing = spacing;
  reduce::ascend(s);
  l.spacing = s.spacing;
  l.spc = f.format == readers::Format::spc;
  return l;
}

void write_text_file(const std::filesystem::path& path, const std::string& text) {
  const std::string name = path.string();
  platform::OutFile f;
  const platform::OpenStatus opened = f.create(name);
  if (opened != platform::OpenStatus::ok) throw core::open_error(opened, name);
  platform::IoStatus s = f.write(text.data(), text.size());
  if (s == platform::IoStatus::ok) s = f.commit();
  core::check_written(s, name);
}

}  // namespace app
