// Apodization windows: the weight of the interferogram at optical path
// difference x (cm) for the apodization length L (cm). Each is 1 at x = 0
// (up to the rounding of its coefficient sum) and 0 beyond L; comparisons
// are made on x and L themselves.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace transform {

using Window = double (*)(double x, double L);

// The apodization code of the parameter file.
enum class ApodizationKind : std::int32_t {
  boxcar = 0,
  triangle = 1,
  hamming = 2,
  blackman_harris3 = 3,
  nb_weak = 4,
  nb_medium = 5,
  nb_strong = 6,
};

// 1 up to and including L.
double boxcar(double x, double L);
// 1 - x/L, never negative.
double triangle(double x, double L);
// 0.53856 + 0.46144 cos(pi x/L) below L; 0 from L on.
double hamming(double x, double L);
// Three-term Blackman-Harris spanning -L..L; about 0.0049 at L.
double blackman_harris3(double x, double L);
// Norton-Beer weak, medium and strong: polynomials in q = 1 - (x/L)^2,
// 0 at L itself.
double nb_weak(double x, double L);
double nb_medium(double x, double L);
double nb_strong(double x, double L);

// One apodization: its code (the parameter file's), its machine name, the
// name shown in reports and plots, the name scipy.signal.windows gives the
// same window (empty: none), and the window itself.
struct Apodization {
  std::int32_t code;
  std::string_view name;
  std::string_view display_name;
  std::string_view scipy_name;
  Window window;
};

// Every apodization, in code order 0..6.
std::span<const Apodization> apodizations();

// The apodization of `code`; nullptr for any other code.
const Apodization* apodization_of(std::int32_t code);

// The window of apodization code `code` (0..6); nullptr for any other code.
Window window_for(std::int32_t code);

// The machine name of apodization code `code` ("boxcar", "triangle",
// "hamming", "blackman-harris", "norton-beer-weak", "norton-beer-medium",
// "norton-beer-strong"); empty for any other code.
std::string_view apodization_name(std::int32_t code);
// The code of a machine name or of a scipy name ("boxcar", "triang",
// "hamming", "blackmanharris"), exact spelling; -1 for any other text.
std::int32_t apodization_code(std::string_view name);
// The code of an apodization as a user writes it: a machine or scipy name
// in any case, '_' counting as '-', the short forms "nb-weak", "nb-medium"
// and "nb-strong", or a code "0".."6"; -1 for any other text.
std::int32_t apodization_from_text(std::string_view text);

}  // namespace transform
