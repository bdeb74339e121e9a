#include "readers/file_spectrum.h"

#include <cmath>

#include "readers/file_formats.h"

namespace readers {

std::string_view format_name(Format format) { return file_format(format).name; }

std::string_view ordinate_name(Ordinate ordinate) {
  switch (ordinate) {
    case Ordinate::absorbance: return "absorbance";
    case Ordinate::transmittance: return "transmittance";
    case Ordinate::transmittance_percent: return "transmittance-percent";
    case Ordinate::absorbance_coefficient: return "absorbance-coefficient";
  }
  return "absorbance";
}

bool is_transmittance(Ordinate ordinate) {
  return ordinate == Ordinate::transmittance || ordinate == Ordinate::transmittance_percent;
}

double transmittance_of(Ordinate ordinate, double y) {
  switch (ordinate) {
    case Ordinate::transmittance: return y;
    case Ordinate::transmittance_percent: return y / 100.0;
    case Ordinate::absorbance:
    case Ordinate::absorbance_coefficient: break;
  }
  return std::pow(10.0, -y);
}

double absorbance_of(Ordinate ordinate, double y) {
  switch (ordinate) {
    case Ordinate::transmittance: return -std::log10(y);
    case Ordinate::transmittance_percent: return 2.0 - std::log10(y);
    case Ordinate::absorbance:
    case Ordinate::absorbance_coefficient: break;
  }
  return y;
}

std::vector<double> absorbance(const FileSpectrum& spectrum) {
  std::vector<double> a(spectrum.y.size());
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = absorbance_of(spectrum.ordinate, spectrum.y[i]);
  return a;
}

}  // namespace readers
