#include "exports/result_info.h"

namespace exports {

std::string ordinate_title(const std::string& units) {
  return units.empty() ? "absorbance" : "absorption coefficient in " + units;
}

}  // namespace exports
