/*
 * Computes the weight of an interferogram sample from its path difference and the apodization
 * length, and finds the function for a given code or name. The weight functions are pure and are
 * reached through the constant table in the header. Lookups by code go through apodization_of,
 * whose null result the other functions turn into a null function, false or an empty name. User
 * text is first tried as a number, then folded and compared with the short names, and finally
 * handed to apodization_code.
 */
#include "transform/apodization.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>

namespace transform {

namespace {

constexpr double pi = 3.141592653589793;

// Norton-Beer coefficients c(0), c(1), ... of the powers of q.
constexpr double nb_weak_coefficients[] = {0.548, -0.0833, 0.5353};
constexpr double nb_medium_coefficients[] = {0.26, -0.154838, 0.894838};
// The index is the power of q, so the zeros must stay to keep 0.5875 on q^2 and 0.3225 on q^4.
constexpr double nb_strong_coefficients[] = {0.09, 0.0, 0.5875, 0.0, 0.3225};

// q to the integer power i by repeated squaring, as a compiled integer
// exponent is evaluated (q^4 = (q*q)*(q*q)).
double integer_power(double q, std::size_t i) {
  // For i = 3 the result starts as q, then one squaring makes it q * q^2; i = 0 gives 1.
  double result = (i % 2 != 0) ? q : 1.0;
  while ((i /= 2) != 0) {
    q = q * q;
    if (i % 2 != 0) result = result * q;
  }
  return result;
}

double norton_beer(double x, double L, std::span<const double> c) {
  const double u = x / L;
  const double q = 1.0 - u * u;
  double s = 0.0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    // Every power counts as 0 where q is exactly 0, the zeroth included, so
    // the weight at x = L is 0 rather than c(0).
    const double p = (q == 0.0) ? 0.0 : integer_power(q, i);
    s = c[i] * p + s;
  }
  if (s < 0.0) s = 0.0;
  // Beyond L, q is negative and its even powers would grow again, so the sum is discarded there.
  return (L < x) ? 0.0 : s;
}

}  // namespace

double boxcar(double x, double L) { return (L < x) ? 0.0 : 1.0; }

double triangle(double x, double L) {
  const double u = x / L;
  if (x > L) return 0.0;
  const double y = 1.0 - u;
  return (y >= 0.0) ? y : 0.0;
}

double hamming(double x, double L) {
  const double u = x / L;
  const double y = 0.53856 + 0.46144 * std::cos(pi * u);
  // The strict comparison matters: at x = L the formula itself would give about 0.077.
  return (x < L) ? y : 0.0;
}

double blackman_harris3(double x, double L) {
  const double u = x / L;
  const double y = 0.42323 + 0.49755 * std::cos(pi * u) + 0.07922 * std::cos(2.0 * pi * u);
  return (L < x) ? 0.0 : y;
}

double nb_weak(double x, double L) { return norton_beer(x, L, nb_weak_coefficients); }
double nb_medium(double x, double L) { return norton_beer(x, L, nb_medium_coefficients); }
double nb_strong(double x, double L) { return norton_beer(x, L, nb_strong_coefficients); }

std::span<const Apodization> apodizations() { return apodization_table; }

// The range check must precede the indexing; position and code agree because of the header's
// static_assert.
const Apodization* apodization_of(std::int32_t code) {
  if (code < 0 || code >= apodization_count) return nullptr;
  return &apodization_table[code];
}

ApodizationFunction apodization_function(std::int32_t code) {
  const Apodization* a = apodization_of(code);
  return a != nullptr ? a->function : nullptr;
}

bool flat_to_the_end(std::int32_t code) {
  const Apodization* a = apodization_of(code);
  return a != nullptr && a->flat_to_the_end;
}

std::string_view apodization_name(std::int32_t code) {
  const Apodization* a = apodization_of(code);
  return a != nullptr ? a->name : std::string_view();
}

std::int32_t apodization_code(std::string_view name) {
  for (const Apodization& a : apodization_table) {
    // The emptiness test keeps empty text from matching a row that has no scipy name.
    if (a.name == name || (!a.scipy_name.empty() && a.scipy_name == name)) return a.code();
  }
  return -1;
}

std::int32_t apodization_from_text(std::string_view text) {
  // A code: digits without a leading zero ("04" is not 4), few enough to
  // convert without overflow.
  if (!text.empty() && text.size() <= 9 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (text.size() > 1 && text[0] == '0') return -1;
    std::int32_t code = 0;
    for (const char c : text) code = code * 10 + (c - '0');
    return apodization_of(code) != nullptr ? code : -1;
  }
  // Only the typed text is folded, so a table name containing a capital or '_' could not be found
  // this way. "NB_Weak" becomes "nb-weak" and gives 4.
  std::string folded;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    folded += c == '_' ? '-' : static_cast<char>(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u);
  }
  for (const Apodization& a : apodization_table) {
    if (!a.short_name.empty() && a.short_name == folded) return a.code();
  }
  return apodization_code(folded);
}

}  // namespace transform
