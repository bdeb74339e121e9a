// The settings of a reduction: the run parameters without the file list.
#pragma once

#include <cstdint>

namespace reduce {

struct Settings {
  std::int32_t iresadj = 0;  // 1: adjust res to a power-of-two path difference
  double res = 0.0;          // resolution, cm-1
  double wshift = 0.0;       // wavenumber shift, cm-1
  std::int32_t iapod = 0;    // apodization code 0..6
  double wlow = 0.0;         // output window, cm-1
  double whigh = 0.0;
  std::int32_t iscale = 0;  // 1: absorbance times sfac1 * sfac2
  double sfac1 = 0.0;
  double sfac2 = 0.0;
};

}  // namespace reduce
