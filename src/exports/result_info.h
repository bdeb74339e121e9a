// What the export writers say about a reduced spectrum besides its points.
#pragma once

#include <string>

namespace exports {

struct ResultInfo {
  std::string input_name;   // the input spectrum's file name as listed
  std::string comment;      // the input file's comment text (may be blank-padded)
  double resolution = 0.0;  // requested resolution, cm-1
  std::string apodization;  // window name, e.g. "boxcar" or "nb_weak"
  double shift = 0.0;       // wavenumber shift, cm-1
  double window_low = 0.0;  // output window, cm-1
  double window_high = 0.0;
  // The ordinate's units when they are not absorbance: an absorption
  // coefficient's, as its input file states them. Empty: absorbance.
  std::string ordinate_units;
};

// What the ordinate is, for a column or an axis: "absorbance", or
// "absorption coefficient in " and the units (which the text reader reads
// back).
std::string ordinate_title(const std::string& units);

}  // namespace exports
