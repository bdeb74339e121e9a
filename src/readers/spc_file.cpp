/*
 * Reads an SPC file into a FileSpectrum, refusing what cannot be taken as absorbance or
 * transmittance over wavenumbers. The leading bytes supply a header summary for early unit checks
 * and the size of the storage; the file is then opened and decoded into that storage. The points
 * and header fields are copied out, checked for non-finite numbers and given warnings where units
 * were assumed. Even spacing is not tested here; that is the work of check_placement.
 */
#include "readers/spc_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/capacity.h"
#include "core/errors.h"
#include "core/file_errors.h"
#include "platform/platform.h"
#include "readers/number_text.h"
#include "readers/ordinate_units.h"
#include "readers/placement.h"
#include "spc/byte_source.h"
#include "spc/header_summary.h"
#include "spc/spc_reader.h"

namespace readers {

namespace {

// The arbitrary codes stand for units the header leaves open. They pass check_spc_units, and
// read_spc_file adds a warning for each one it accepts.
constexpr std::uint8_t xtype_arbitrary = 0;
constexpr std::uint8_t xtype_wavenumber = 1;
constexpr std::uint8_t ytype_arbitrary = 0;
constexpr std::uint8_t ytype_absorbance = 2;
constexpr std::uint8_t ytype_transmittance = 128;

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
  // These two refusals, and the one for size below, use the plain FormatError: they concern the
  // placement of the points, not the kind of spectrum, which is what not_absorbance reports.
  if (!std::isfinite(h.first) || !std::isfinite(h.last)) {
    throw core::FormatError(std::string(name),
                            "the header's first or last wavenumber is not a finite number");
  }
  if (h.first == h.last) {
    throw core::FormatError(std::string(name), "the header's first and last wavenumbers are both " +
                                                   number_text(h.first) +
                                                   " cm-1: the points have no spacing");
  }
  // The same bound as in check_placement, applied here to the header's ends before any storage is
  // sized or the file is opened.
  for (double end : {h.first, h.last}) {
    if (!(std::fabs(end) <= largest_wavenumber)) {
      throw core::FormatError(std::string(name), "the header's wavenumber " + number_text(end) +
                                                     " cm-1 is too large to place: wavenumbers lie "
                                                     "within 1e7 cm-1");
    }
  }
}

// The points the reader may keep: as many as the file's bytes can hold
// (each stored ordinate takes at least two bytes), at least the engine's
// limit (so that a header claiming more is refused against that limit).
std::int32_t read_capacity(std::string_view path) {
  std::error_code error;
  const std::uintmax_t bytes =
      std::filesystem::file_size(platform::native_path(std::string(path)), error);
  // A file of 1,000,000 bytes gives 500,001 points before clamping. If the size cannot be had, the
  // engine's limit stands in, and opening the file later reports its own failure.
  const std::uintmax_t points = error ? core::max_points : bytes / 2 + 1;
  // The upper bound keeps the narrowing cast within range for very large files.
  return static_cast<std::int32_t>(std::clamp<std::uintmax_t>(
      points, static_cast<std::uintmax_t>(core::max_points),
      static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max())));
}

// Refuses a spectrum with a wavenumber or ordinate that is not a finite
// number (NaN or infinite), naming the first such point, where it is and how
// many more there are: core::FormatError.
void require_numbers(const FileSpectrum& spectrum, std::string_view name) {
  const std::size_t n = std::min(spectrum.x.size(), spectrum.y.size());
  // n means "none found yet"; the first bad point replaces it, and the early return below keeps it
  // from being used as an index.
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
  // The wavenumber is tested first because the other branch prints it. When it is finite, the
  // ordinate must be what failed, so kind(y) describes a real fault.
  if (!std::isfinite(x)) {
    reason += ": its wavenumber is " + std::string(kind(x));
  } else {
    reason += ", at " + number_text(x) + " cm-1: its " + std::string(ordinate_name(spectrum.ordinate)) +
              " is " + kind(y);
  }
  // count includes the point already named: 2 gives "1 more point", 5 gives "4 more points".
  if (count == 2) reason += "; 1 more point is not a finite number";
  if (count > 2) reason += "; " + std::to_string(count - 1) + " more points are not finite numbers";
  throw core::FormatError(std::string(name), reason);
}

}  // namespace

bool holds_spc(std::string_view lead) {
  // The second byte decides, so a shorter lead cannot be recognised. The first byte is not
  // examined.
  if (lead.size() < 2) return false;
  const auto version = static_cast<unsigned char>(lead[1]);
  return version == 0x4B || version == 0x4C || version == 0x4D;
}

FileSpectrum read_spc_file(std::string_view path_view, std::string_view name, std::string_view lead) {
  const std::string path(path_view);
  const std::span<const unsigned char> head(reinterpret_cast<const unsigned char*>(lead.data()), lead.size());
  spc::HeaderSummary h;
  // A header that cannot be summarised, or one in the new_msb_first layout, skips these early
  // checks and goes straight on to the reader.
  if (spc::summarize_header(head, h) && h.layout != spc::Layout::new_msb_first) check_spc_units(h, name);
  const std::int32_t capacity = read_capacity(path);
  // The storage follows from the header and the capacity, so a small spectrum need not allocate
  // for the whole capacity.
  const std::size_t storage = spc::storage_points(head, capacity);
  std::vector<double> x(storage);
  std::vector<double> y(storage);
  core::Spectrum s;
  // The reader fills x and y through s, and the points are copied from these vectors afterwards.
  // They must therefore outlive s and must not be resized while it is in use.
  s.x = x;
  s.y = y;
  // Allocated on the heap so that the read block takes no room on the stack.
  auto block = std::make_unique<std::array<unsigned char, spc::read_block_size>>();
  {
    // The source works through this file object, so both live in the same scope and are gone
    // before the results are converted.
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
  FileSpectrum f;
  // The storage may be larger than the spectrum: npts, set by the reader, says how many leading
  // elements hold points.
  const auto n = static_cast<std::size_t>(s.npts);
  f.x.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
  f.y.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
  f.format = Format::spc;
  f.ordinate = static_cast<std::uint8_t>(s.ytype) == ytype_transmittance ? Ordinate::transmittance
                                                                          : Ordinate::absorbance;
  // The comment array may be full with no terminating zero, so the search for its end is bounded
  // by the array's size.
  f.title.assign(s.comment.data(), strnlen(s.comment.data(), s.comment.size()));
  while (!f.title.empty() && f.title.back() == ' ') f.title.pop_back();
  f.header_spacing = s.spacing;
  f.header_comment = s.comment;
  f.spare1 = s.spare1;
  // Runs after the ordinate is set, because the message names it, and before
  // settle_transmittance_scale, where an infinite value would count as the largest and turn a
  // fraction into percent.
  require_numbers(f, name);
  // Units the header leaves open are read as an infrared spectrum's, and
  // said so.
  const auto xtype = static_cast<std::uint8_t>(s.xtype);
  const auto ytype = static_cast<std::uint8_t>(s.ytype);
  if (xtype == xtype_arbitrary) {
    f.warnings.push_back("x unit " + std::string(spc::xtype_name(xtype)) +
                         ": the abscissae are read as wavenumbers (cm-1), which the file does not confirm");
  }
  if (ytype == ytype_arbitrary) {
    f.warnings.push_back("y unit " + std::string(spc::ytype_name(ytype)) +
                         ": the ordinates are read as absorbance, which the file does not confirm");
  }
  // Comes last because it needs the final ordinate and finite values. Arbitrary y units were
  // labelled absorbance above, so they are not rescaled here even when their values exceed 2.
  settle_transmittance_scale(f);
  return f;
}

}  // namespace readers
