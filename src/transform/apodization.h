// Apodizations: the weight of the interferogram at optical path difference
// x (cm) for the apodization length L (cm). Each is 1 at x = 0 (up to the
// rounding of its coefficient sum) and 0 beyond L; comparisons are made on x
// and L themselves.
//
// The table below is the one place that knows the apodizations: their codes,
// names, count, default and the text that lists them in help. A new
// apodization is its function here and in apodization.cpp, its code and its
// row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string_view>

namespace transform {

using ApodizationFunction = double (*)(double x, double L);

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
// short form a user may type instead (empty: none), the name shown in reports
// and plots, the name scipy.signal.windows gives the same function (empty:
// none), the function itself, and whether it is 1 right up to L, so that a
// reduction changes only when L = 1/R passes an interferogram sample and
// changes in steps as R moves.
struct Apodization {
  ApodizationKind kind;
  std::string_view name;
  std::string_view short_name;
  std::string_view display_name;
  std::string_view scipy_name;
  ApodizationFunction function;
  bool flat_to_the_end;
  constexpr std::int32_t code() const { return static_cast<std::int32_t>(kind); }
};

// Every apodization, in code order.
inline constexpr Apodization apodization_table[] = {
    {ApodizationKind::boxcar, "boxcar", "", "boxcar", "boxcar", boxcar, true},
    {ApodizationKind::triangle, "triangle", "", "triangle", "triang", triangle, false},
    {ApodizationKind::hamming, "hamming", "", "Hamming", "hamming", hamming, false},
    {ApodizationKind::blackman_harris3, "blackman-harris", "", "Blackman-Harris (3-term)",
     "blackmanharris", blackman_harris3, false},
    {ApodizationKind::nb_weak, "norton-beer-weak", "nb-weak", "Norton-Beer weak", "", nb_weak,
     false},
    {ApodizationKind::nb_medium, "norton-beer-medium", "nb-medium", "Norton-Beer medium", "",
     nb_medium, false},
    {ApodizationKind::nb_strong, "norton-beer-strong", "nb-strong", "Norton-Beer strong", "",
     nb_strong, false},
};

// Codes run from 0 to apodization_count - 1.
inline constexpr std::int32_t apodization_count =
    static_cast<std::int32_t>(std::size(apodization_table));

constexpr bool codes_are_positions() {
  for (std::int32_t i = 0; i < apodization_count; ++i)
    if (apodization_table[i].code() != i) return false;
  return true;
}
static_assert(codes_are_positions(), "each row sits at the position of its code");

// The apodization a reduction uses when none is asked for (the verbs, the C
// interface and Python; the parameter file always names one): Norton-Beer
// weak, whose side lobes are a fraction of the boxcar's at a small cost in
// width.
inline constexpr ApodizationKind default_apodization = ApodizationKind::nb_weak;

// Every apodization, in code order.
std::span<const Apodization> apodizations();

// The apodization of `code`; nullptr for any other code.
const Apodization* apodization_of(std::int32_t code);

// The function of apodization `code`; nullptr for any other code.
ApodizationFunction apodization_function(std::int32_t code);

// Whether apodization `code` is 1 right up to L (see Apodization); false for
// any other code.
bool flat_to_the_end(std::int32_t code);

// The machine name of apodization `code`; empty for any other code.
std::string_view apodization_name(std::int32_t code);
// The code of a machine name or of a scipy name, exact spelling; -1 for any
// other text.
std::int32_t apodization_code(std::string_view name);
// The code of an apodization as a user writes it: a machine, short or scipy
// name in any case, '_' counting as '-', or a code in decimal digits without
// a leading zero; -1 for any other text.
std::int32_t apodization_from_text(std::string_view text);

// A help text, built at compile time: `before`, then what a user may write
// for an apodization (the machine names, a run of names sharing a prefix
// written once as "norton-beer-weak|medium|strong", the first short form of
// such a run, and the codes), then `after`, the words broken into lines of
// at most `width` characters separated by '\n' (a longer word keeps a line
// of its own).
struct HelpText {
  char text[400]{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {text, size}; }
};

namespace help_detail {

struct Builder {
  HelpText out;
  std::size_t width;
  std::size_t line = 0;  // characters on the current line
  std::size_t word = 0;  // where the word being written started
  bool in_word = false;

  constexpr void put(char c) {
    if (out.size == sizeof out.text) throw std::length_error("apodization help text too long");
    out.text[out.size++] = c;
  }
  // Words are written as they come; a word that would pass the width moves
  // to a new line with its separating space turned into '\n'. Spaces of a
  // text that is not `breakable` belong to its word.
  constexpr void text(std::string_view s, bool breakable = true) {
    for (const char c : s) {
      if (c == ' ' && breakable) {
        in_word = false;
        put(' ');
        ++line;
        continue;
      }
      if (!in_word) {
        in_word = true;
        word = out.size;
      }
      put(c);
      ++line;
      if (line > width && word > 0 && out.text[word - 1] == ' ') {
        out.text[word - 1] = '\n';
        line = out.size - word;
      }
    }
  }
  constexpr void number(std::int32_t v) {
    char digits[12]{};
    std::size_t n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    char forward[12]{};
    for (std::size_t i = 0; i < n; ++i) forward[i] = digits[n - 1 - i];
    text(std::string_view(forward, n));
  }
};

// The part of `name` up to and including its last '-'; empty without one.
constexpr std::string_view family(std::string_view name) {
  const std::size_t dash = name.rfind('-');
  return dash == std::string_view::npos ? std::string_view() : name.substr(0, dash + 1);
}

// Whether rows i - 1 and i share a family written once.
constexpr bool same_family(std::size_t i) {
  const std::string_view f = family(apodization_table[i].name);
  return i > 0 && !f.empty() && family(apodization_table[i - 1].name) == f;
}

}  // namespace help_detail

constexpr HelpText apodization_help(std::string_view before, std::string_view after,
                                    std::size_t width) {
  help_detail::Builder b{{}, width};
  b.text(before);
  const std::size_t n = std::size(apodization_table);
  std::size_t i = 0;
  while (i < n) {
    const Apodization& first = apodization_table[i];
    b.text(first.name);
    std::size_t end = i + 1;
    for (; end < n && help_detail::same_family(end); ++end) {
      b.text("|");
      b.text(apodization_table[end].name.substr(help_detail::family(first.name).size()));
    }
    if (!first.short_name.empty()) {
      b.text(" ");
      b.text("(", false);
      b.text(first.short_name, false);
      b.text(end - i > 1 ? " ...)" : ")", false);
    }
    b.text(end < n ? ", " : " ");
    i = end;
  }
  b.text("or a code 0-");
  b.number(apodization_count - 1);
  b.text(after);
  return b.out;
}

}  // namespace transform
