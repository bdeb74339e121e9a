// The SPC reader on arbitrary file contents, called as the run driver calls
// it: limits -99 and 1e10, the full capacity, the run's static arrays.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "spc/readsc.h"
#include "textio/stops.h"
#include "textio/text_field.h"

namespace {

constexpr std::int32_t capacity = 133000;
std::array<double, capacity> xin;
std::array<double, capacity> yin;
std::string input_name;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::init(argc, argv);
  input_name = fuzz::scratch() + "/in.spc";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("in.spc", data, size);
  const int fd = fuzz::begin_run();
  textio::Text<50> name;
  textio::settext(name, input_name);
  try {
    double lower = -99.0;
    double upper = 1.0e10;
    double spacing = 0.0;
    std::int32_t npts = -1;
    double spare1 = 0.0;
    double spare2 = 0.0;
    textio::Text<130> comment{};
    std::int32_t xtype = 0;
    std::int32_t ytype = 0;
    spc::READSC(textio::view(name), lower, upper, capacity, xin, yin, spacing, npts, spare1,
                spare2, comment, xtype, ytype);

    fuzz::require(lower == -99.0, "the lower limit is not the smaller limit");
    fuzz::require(npts >= 2 && npts <= capacity, "point count outside 2 to the capacity");
    fuzz::require(std::isfinite(spacing) && spacing != 0.0, "spacing not finite and non-zero");
    fuzz::require(xtype >= -128 && xtype <= 127 && ytype >= -128 && ytype <= 127,
                  "type code outside a signed byte");
    for (std::size_t i = 0; i < static_cast<std::size_t>(npts); ++i) {
      fuzz::require(std::isfinite(xin[i]) && std::isfinite(yin[i]), "a point is not finite");
      fuzz::require(xin[i] >= -99.0f && xin[i] <= 1.0e10f, "an abscissa outside the window");
      if (i > 0) {
        fuzz::require((xin[i] - xin[i - 1]) * spacing >= 0.0,
                      "abscissae do not follow the sign of the spacing");
      }
    }
  } catch (const textio::RunEnd& end) {
    fuzz::check_status(end.status);
    textio::finish_process();
  }
  fuzz::end_run(fd, {"in.spc"});
  return 0;
}
