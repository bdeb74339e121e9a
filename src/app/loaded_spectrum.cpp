#include "app/loaded_spectrum.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "core/capacity.h"
#include "core/file_errors.h"
#include "core/spectrum.h"
#include "platform/platform.h"
#include "readers/file_spectrum.h"
#include "readers/input_file.h"
#include "reduce/ascend.h"
#include "spc/spc_reader.h"

namespace app {

LoadedSpectrum load_absorbance(const std::string& name) {
  LoadedSpectrum l;
  if (readers::format_of_name(name) == readers::Format::spc) {
    std::vector<double> x(static_cast<std::size_t>(core::max_points));
    std::vector<double> y(x.size());
    auto block = std::make_unique<std::array<unsigned char, spc::read_block_size>>();
    core::Spectrum s;
    s.x = x;
    s.y = y;
    spc::read_spc("", name, spc::ReadLimits{}, core::max_points,
                  std::span<unsigned char, spc::read_block_size>(*block), s);
    reduce::ascend(s);
    l.x.assign(s.x.begin(), s.x.begin() + s.npts);
    l.y.assign(s.y.begin(), s.y.begin() + s.npts);
    l.spacing = s.spacing;
    l.spc = true;
  } else {
    readers::FileSpectrum f = readers::read_file("", name);
    l.y = readers::absorbance(f);
    l.x = std::move(f.x);
    if (l.x.size() >= 2 && l.x.front() > l.x.back()) {
      std::reverse(l.x.begin(), l.x.end());
      std::reverse(l.y.begin(), l.y.end());
    }
    if (l.x.size() >= 2)
      l.spacing = (l.x.back() - l.x.front()) / static_cast<double>(l.x.size() - 1);
  }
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
