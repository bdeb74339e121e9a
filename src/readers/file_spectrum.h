// A spectrum as a file holds it: abscissae in cm-1 and ordinates after the
// file's factors, in file order, with the kind of ordinate the file states.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace readers {

enum class Format { spc, jcamp, text };

enum class Ordinate {
  absorbance,
  transmittance,          // a fraction, 1 = no absorption
  transmittance_percent,  // 100 = no absorption
  absorbance_coefficient  // base-10 absorbance per unit amount
};

struct FileSpectrum {
  std::vector<double> x;  // cm-1
  std::vector<double> y;
  Ordinate ordinate = Ordinate::absorbance;
  // An absorption coefficient's units as the file states them ("(micromol/
  // mol)-1m-1 (base 10)"); empty for absorbance and transmittance.
  std::string ordinate_units;
  Format format = Format::text;
  std::string title;
  // What the reader found questionable and read anyway, one sentence each.
  std::vector<std::string> warnings;
  // SPC files: the signed header spacing, the 130 comment bytes and the
  // first spare value, which a result carries over. 0 and blank otherwise.
  double header_spacing = 0.0;
  std::array<char, 130> header_comment{};
  double spare1 = 0.0;
};

// The format's name in its row of readers/file_formats.h ("spc", "jcamp", "text").
std::string_view format_name(Format format);
// "absorbance", "transmittance", "transmittance-percent",
// "absorbance-coefficient".
std::string_view ordinate_name(Ordinate ordinate);

// Whether the ordinates are a transmittance (a fraction or a percentage).
bool is_transmittance(Ordinate ordinate);

// The ordinates as absorbance (or absorbance per unit amount), for display
// and fitting: absorbance as it is; a transmittance T as -log10(T), a
// percentage P as 2 - log10(P). A transmittance at or below 0 has none and
// gives an infinity or NaN here; the reduction takes transmittance as it is.
std::vector<double> absorbance(const FileSpectrum& spectrum);
// One ordinate converted the same way.
double absorbance_of(Ordinate ordinate, double y);
// One ordinate as a transmittance fraction: a percentage P as P / 100, a
// fraction as it is; absorbance A as 10^-A.
double transmittance_of(Ordinate ordinate, double y);

}  // namespace readers
