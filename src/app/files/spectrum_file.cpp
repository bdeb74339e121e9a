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

#include "core/capacity.h"
#include "core/errors.h"
#include "core/file_errors.h"
#include "platform/platform.h"
#include "readers/input_file.h"
#include "readers/jcamp_reader.h"
#include "readers/number_text.h"
#include "readers/ordinate_units.h"
#include "readers/placement.h"
#include "readers/text_reader.h"
#include "spc/byte_source.h"
#include "spc/header_summary.h"
#include "spc/spc_reader.h"

namespace app {

namespace {

constexpr std::uint8_t xtype_arbitrary = 0;
constexpr std::uint8_t xtype_wavenumber = 1;
constexpr std::uint8_t ytype_arbitrary = 0;
constexpr std::uint8_t ytype_absorbance = 2;
constexpr std::uint8_t ytype_transmittance = 128;

std::string whole_file(const std::string& path, std::string_view name) {
  platform::InFile file;
  const platform::OpenStatus opened = file.open(path);
  if (opened != platform::OpenStatus::ok) throw core::open_error(opened, std::string(name));
  std::string text;
  if (file.read_all(text) != platform::IoStatus::ok) {
    throw core::FileError(std::string(name), core::FileError::Operation::read,
                          core::FileError::Cause::read_failed);
  }
  return text;
}

bool is_spc_version(unsigned char version) {
  return version == 0x4B || version == 0x4C || version == 0x4D;
}

// A file named as SPC whose header is none: JCAMP-DX or text when its
// content is one, else refused in plain words.
readers::FileSpectrum read_by_content(const std::string& bytes, std::string_view name) {
  std::string_view lead = bytes;
  if (lead.substr(0, 3) == "\xEF\xBB\xBF") lead.remove_prefix(3);
  while (!lead.empty() && (lead.front() == ' ' || lead.front() == '\t' || lead.front() == '\r' ||
                           lead.front() == '\n'))
    lead.remove_prefix(1);
  if (lead.substr(0, 2) == "##") return readers::read_jcamp(bytes, name);
  try {
    return readers::read_text(bytes, name);
  } catch (const core::FormatError&) {
    throw core::FormatError(std::string(name),
                            "not an SPC, JCAMP-DX or text spectrum: it has no SPC header "
                            "(version byte 0x4B or 0x4D), does not start with ##TITLE= and does "
                            "not hold two numbers a line");
  }
}

// The unit checks of an SPC header.
void check_spc_units(const spc::HeaderSummary& h, std::string_view name) {
  const auto refuse = [&](const std::string& reason) {
    throw core::FormatError(core::FormatError::Refusal::not_absorbance, std::string(name), reason);
  };
  if (h.xtype != xtype_wavenumber && h.xtype != xtype_arbitrary) {
    const std::string_view unit = spc::xtype_name(h.xtype);
    refuse("x unit " + (unit.empty() ? "code " + std::to_string(h.xtype) : std::string(unit)) +
           ": not an infrared spectrum over wavenumbers");
  }
  if (h.ytype != ytype_absorbance && h.ytype != ytype_arbitrary && h.ytype != ytype_transmittance &&
      h.ytype != 1 && h.ytype != 129) {  // the reader names interferograms and reflectance itself
    const std::string_view unit = spc::ytype_name(h.ytype);
    refuse("y unit " + (unit.empty() ? "code " + std::to_string(h.ytype) : std::string(unit)) +
           ": not infrared absorbance or transmittance");
  }
  if (!std::isfinite(h.first) || !std::isfinite(h.last)) {
    throw core::FormatError(std::string(name),
                            "the header's first or last wavenumber is not a finite number");
  }
  if (h.first == h.last) {
    throw core::FormatError(std::string(name), "the header's first and last wavenumbers are both " +
                                                   readers::number_text(h.first) +
                                                   " cm-1: the points have no spacing");
  }
  for (double end : {h.first, h.last}) {
    if (!(std::fabs(end) <= readers::largest_wavenumber)) {
      throw core::FormatError(std::string(name), "the header's wavenumber " +
                                                     readers::number_text(end) +
                                                     " cm-1 is too large to place: wavenumbers lie "
                                                     "within 1e7 cm-1");
    }
  }
}

readers::FileSpectrum read_spc_file(const std::string& path, std::string_view name) {
  std::array<unsigned char, 512> head{};
  std::size_t got = 0;
  {
    platform::InFile file;
    const platform::OpenStatus opened = file.open(path);
    if (opened != platform::OpenStatus::ok) throw core::open_error(opened, std::string(name));
    if (file.read(head.data(), head.size(), got) == platform::IoStatus::error) {
      throw core::FileError(std::string(name), core::FileError::Operation::read,
                            core::FileError::Cause::read_failed);
    }
  }
  if (got < 2 || !is_spc_version(head[1])) return read_by_content(whole_file(path, name), name);
  spc::HeaderSummary h;
  if (spc::summarize_header(std::span<const unsigned char>(head.data(), got), h) &&
      h.layout != spc::Layout::new_msb_first) {
    check_spc_units(h, name);
  }
  // Storage for every point the file can hold (each stored ordinate takes
  // at least two bytes).
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(platform::native_path(path), error);
  const std::uintmax_t points = error ? core::max_points : bytes / 2 + 1;
  const auto capacity = static_cast<std::int32_t>(std::clamp<std::uintmax_t>(
      points, static_cast<std::uintmax_t>(core::max_points),
      static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max())));
  std::vector<double> x(static_cast<std::size_t>(capacity));
  std::vector<double> y(x.size());
  core::Spectrum s;
  s.x = x;
  s.y = y;
  auto block = std::make_unique<std::array<unsigned char, spc::read_block_size>>();
  {
    platform::InFile file;
    const platform::OpenStatus opened = file.open(path);
    if (opened != platform::OpenStatus::ok) throw core::open_error(opened, std::string(name));
    spc::FileSource source(file);
    spc::ReadLimits limits;
    limits.keep_non_finite = true;  // named by require_numbers below
    spc::read_spc(source, name, limits, capacity, *block, s);
  }
  // Interferograms and reflectance are refused; transmittance is read.
  if (static_cast<std::uint8_t>(s.ytype) != ytype_transmittance) spc::require_absorbance(s, name);
  readers::FileSpectrum f;
  const auto n = static_cast<std::size_t>(s.npts);
  f.x.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
  f.y.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
  f.format = readers::Format::spc;
  f.ordinate = static_cast<std::uint8_t>(s.ytype) == ytype_transmittance
                   ? readers::Ordinate::transmittance
                   : readers::Ordinate::absorbance;
  f.title.assign(s.comment.data(), strnlen(s.comment.data(), s.comment.size()));
  while (!f.title.empty() && f.title.back() == ' ') f.title.pop_back();
  f.header_spacing = s.spacing;
  f.header_comment = s.comment;
  f.spare1 = s.spare1;
  require_numbers(f, name);
  readers::settle_transmittance_scale(f);
  return f;
}

}  // namespace

readers::FileSpectrum read_spectrum(std::string_view directory, std::string_view name) {
  const std::string path =
      directory.empty() ? std::string(name) : platform::join_path(directory, name);
  readers::FileSpectrum f;
  switch (readers::format_of_name(name)) {
    case readers::Format::spc: f = read_spc_file(path, name); break;
    case readers::Format::jcamp: f = readers::read_jcamp(whole_file(path, name), name); break;
    case readers::Format::text: f = readers::read_text(whole_file(path, name), name); break;
  }
  readers::check_placement(f, name);
  return f;
}

void require_numbers(const readers::FileSpectrum& spectrum, std::string_view name) {
  const std::size_t n = std::min(spectrum.x.size(), spectrum.y.size());
  std::size_t first = n;
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isfinite(spectrum.x[i]) && std::isfinite(spectrum.y[i])) continue;
    if (count++ == 0) first = i;
  }
  if (count == 0) return;
  const double x = spectrum.x[first];
  const double y = spectrum.y[first];
  const auto kind = [](double v) { return std::isnan(v) ? "not a number (NaN)" : "infinite"; };
  std::string reason = "point " + std::to_string(first + 1) + " of " + std::to_string(n);
  if (!std::isfinite(x)) {
    reason += ": its wavenumber is " + std::string(kind(x));
  } else {
    reason += ", at " + readers::number_text(x) + " cm-1: its " +
              std::string(readers::ordinate_name(spectrum.ordinate)) + " is " + kind(y);
  }
  if (count == 2) reason += "; 1 more point is not a finite number";
  if (count > 2) reason += "; " + std::to_string(count - 1) + " more points are not finite numbers";
  throw core::FormatError(std::string(name), reason);
}

double reduction_spacing(const readers::FileSpectrum& spectrum, std::string_view name) {
  if (spectrum.format == readers::Format::spc && spectrum.header_spacing != 0.0) {
    return spectrum.header_spacing;
  }
  return readers::check_placement(spectrum, name);
}

namespace {

std::string cm(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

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
