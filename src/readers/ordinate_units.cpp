/*
 * Maps free-text unit names and column headers to an Ordinate by searching them for known words.
 * Each text first goes through squeeze, so the words are matched in upper case and without blanks.
 * The tests run from the specific to the general, and their order decides names that fit more than
 * one. settle_transmittance_scale works later, on the values themselves.
 */
#include "readers/ordinate_units.h"

#include <cctype>

#include "readers/number_text.h"

namespace readers {

namespace {

// Upper case, without blanks.
std::string squeeze(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

bool has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

bool is_wavenumber_unit(std::string_view units) {
  const std::string u = squeeze(units);
  return u == "1/CM" || u == "CM-1" || u == "CM^-1" || u == "CM**-1" || u == "CM^(-1)" ||
         u == "CM**(-1)";
}

std::optional<Ordinate> ordinate_of_units(std::string_view units, std::string& why) {
  const std::string u = squeeze(units);
  const bool percent = has(u, "%") || has(u, "PERCENT");
  // Tested before the absorbance prefix, which would otherwise accept "Absorbance (base e)" as
  // base 10. The words are written without blanks because squeeze has removed them.
  if (has(u, "BASEE") || has(u, "NATURAL") || has(u, "(LN)") || has(u, "NAPIERIAN")) {
    why = "a natural-log coefficient (ordinate units " + excerpt(trim(units)) +
          "), not base 10";
    return std::nullopt;
  }
  if (u == "A" || u.rfind("ABSORBANCE", 0) == 0) return Ordinate::absorbance;
  if (u == "T" || u == "%T" || has(u, "TRANSMITTANCE")) {
    if (has(u, "REFLECT")) {
      why = "ordinate units " + excerpt(trim(units)) + ", which are not a transmittance";
      return std::nullopt;
    }
    return percent ? Ordinate::transmittance_percent : Ordinate::transmittance;
  }
  if (has(u, "BASE10") || has(u, "DECADIC") || has(u, "LOG10"))
    return Ordinate::absorbance_coefficient;
  why = "ordinate units " + (u.empty() ? std::string("(none)") : excerpt(trim(units))) +
        ", which are not absorbance, transmittance or a base-10 absorption coefficient";
  return std::nullopt;
}

bool names_wavenumbers(std::string_view name) {
  const std::string u = squeeze(name);
  return has(u, "WAVENUMBER") || has(u, "1/CM") || has(u, "CM-1") || has(u, "CM^-1") || has(u, "CM**-1") ||
         has(u, "CM^(-1)") || has(u, "CM**(-1)");
}

std::optional<Ordinate> ordinate_of_header(std::string_view name) {
  const std::string u = squeeze(name);
  // Must come before the absorbance prefix: "Absorbance coefficient" would match both.
  if (has(u, "COEFFICIENT") || has(u, "BASE10")) return Ordinate::absorbance_coefficient;
  if (u == "A" || u == "ABS" || u.rfind("ABSORBANCE", 0) == 0) return Ordinate::absorbance;
  if (u == "%T" || (u.rfind("TRANSMITTANCE", 0) == 0 && (has(u, "%") || has(u, "PERCENT")))) {
    return Ordinate::transmittance_percent;
  }
  if (u == "T" || u.rfind("TRANSMITTANCE", 0) == 0) return Ordinate::transmittance;
  return std::nullopt;
}

void settle_transmittance_scale(FileSpectrum& spectrum) {
  if (spectrum.ordinate != Ordinate::transmittance) return;
  // Starting from zero, an empty spectrum or one with no positive value ends below the limit and
  // keeps its units. A NaN compares false and is passed over.
  double largest = 0.0;
  for (double y : spectrum.y) largest = y > largest ? y : largest;
  if (largest <= 2.0) return;
  // Only the label changes; the values stay as read. A maximum of 1.3 remains a fraction, while
  // 87.5 makes the spectrum percent.
  spectrum.ordinate = Ordinate::transmittance_percent;
  spectrum.warnings.push_back("transmittance values up to " + number_text(largest) +
                              ", where the units say a fraction: read as percent");
}

}  // namespace readers
