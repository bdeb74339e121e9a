#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

#include "transform/apodization.h"

namespace {

using transform::ApodizationFunction;

struct Named {
  const char* name;
  ApodizationFunction window;
};

constexpr Named boxcar{"boxcar", transform::boxcar};
constexpr Named triangle{"triangle", transform::triangle};
constexpr Named hamming{"hamming", transform::hamming};
constexpr Named blackman_harris3{"blackman_harris3", transform::blackman_harris3};
constexpr Named nb_weak{"nb_weak", transform::nb_weak};
constexpr Named nb_medium{"nb_medium", transform::nb_medium};
constexpr Named nb_strong{"nb_strong", transform::nb_strong};

constexpr double L = 2.5;  // cm; not a power of two, so x/L rounds
const double below_L = std::nextafter(L, 0.0);
const double above_L = std::nextafter(L, 10.0);

struct Case {
  Named window;
  double x;
  double expected;
  double tolerance;  // 0: exact
};

TEST(Apodization, WeightsAtTheEdges) {
  const Case cases[] = {
      // Weight 1 at zero path difference (the coefficient sums round).
      {boxcar, 0.0, 1.0, 0.0},
      {triangle, 0.0, 1.0, 0.0},
      {hamming, 0.0, 1.0, 2e-16},
      {blackman_harris3, 0.0, 1.0, 2e-16},
      {nb_weak, 0.0, 1.0, 2e-16},
      {nb_medium, 0.0, 1.0, 2e-16},
      {nb_strong, 0.0, 1.0, 2e-16},
      // Halfway: u = 0.5, q = 0.75.
      {boxcar, L / 2, 1.0, 0.0},
      {triangle, L / 2, 0.5, 0.0},
      {hamming, L / 2, 0.53856, 1e-15},
      {blackman_harris3, L / 2, 0.34401, 1e-15},
      {nb_weak, L / 2, 0.78663125, 1e-15},
      {nb_medium, L / 2, 0.26 - 0.154838 * 0.75 + 0.894838 * 0.5625, 1e-15},
      {nb_strong, L / 2, 0.09 + 0.5875 * 0.5625 + 0.3225 * 0.31640625, 1e-15},
      // Just below L.
      {boxcar, below_L, 1.0, 0.0},
      {triangle, below_L, 0.0, 1e-15},
      {hamming, below_L, 0.07712, 1e-12},
      {blackman_harris3, below_L, 0.0049, 1e-12},
      {nb_weak, below_L, 0.548, 1e-12},
      {nb_medium, below_L, 0.26, 1e-12},
      {nb_strong, below_L, 0.09, 1e-12},
      // At L: only boxcar and Blackman-Harris keep a weight; Norton-Beer
      // drops its constant term where q is exactly 0.
      {boxcar, L, 1.0, 0.0},
      {triangle, L, 0.0, 0.0},
      {hamming, L, 0.0, 0.0},
      {blackman_harris3, L, 0.0049, 1e-15},
      {nb_weak, L, 0.0, 0.0},
      {nb_medium, L, 0.0, 0.0},
      {nb_strong, L, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const double w = c.window.window(c.x, L);
    if (c.tolerance == 0.0) {
      EXPECT_EQ(w, c.expected) << c.window.name << " at x=" << c.x;
    } else {
      EXPECT_NEAR(w, c.expected, c.tolerance) << c.window.name << " at x=" << c.x;
    }
  }
}

TEST(Apodization, ZeroBeyondTheApodizationLength) {
  for (const Named& w : {boxcar, triangle, hamming, blackman_harris3, nb_weak, nb_medium, nb_strong}) {
    for (double x : {above_L, 1.5 * L, 2.0 * L, 1e300}) {
      EXPECT_EQ(w.window(x, L), 0.0) << w.name << " at x=" << x;
    }
  }
}

TEST(Apodization, ChosenByApodizationCode) {
  const ApodizationFunction expected[] = {
      transform::boxcar,  transform::triangle,  transform::hamming,  transform::blackman_harris3,
      transform::nb_weak, transform::nb_medium, transform::nb_strong};
  ASSERT_EQ(transform::apodization_count, static_cast<std::int32_t>(std::size(expected)));
  for (std::int32_t code = 0; code < transform::apodization_count; ++code) {
    EXPECT_EQ(transform::apodization_function(code), expected[code]) << "code " << code;
    EXPECT_EQ(static_cast<std::int32_t>(static_cast<transform::ApodizationKind>(code)), code);
  }
  EXPECT_EQ(transform::apodization_function(
                static_cast<std::int32_t>(transform::ApodizationKind::nb_strong)),
            transform::nb_strong);
  for (std::int32_t code : {-1, 7, 8, 100, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max()}) {
    EXPECT_EQ(transform::apodization_function(code), nullptr) << "code " << code;
  }
}

// The fit treats an apodization flat to its end as changing the reduction
// only in steps of R: that must hold of exactly the rows that say so.
TEST(Apodization, FlatToTheEndAsTheTableSays) {
  for (const transform::Apodization& a : transform::apodizations()) {
    bool flat = true;
    for (double x : {0.0, 0.3 * L, L / 2, 0.9 * L, below_L, L})
      flat = flat && a.function(x, L) == 1.0;
    EXPECT_EQ(flat, a.flat_to_the_end) << a.name;
    EXPECT_EQ(transform::flat_to_the_end(a.code()), a.flat_to_the_end) << a.name;
  }
  EXPECT_TRUE(
      transform::flat_to_the_end(static_cast<std::int32_t>(transform::ApodizationKind::boxcar)));
  EXPECT_FALSE(transform::flat_to_the_end(transform::apodization_count));
}

// The help lists are written from the table: a run of names sharing a
// prefix once, its short form, the codes, and lines broken at the width.
TEST(Apodization, HelpListedFromTheTable) {
  constexpr transform::HelpText plain = transform::apodization_help("", "", 45);
  EXPECT_EQ(plain.view(),
            "boxcar, triangle, hamming, blackman-harris,\n"
            "norton-beer-weak|medium|strong (nb-weak ...)\n"
            "or a code 0-6");
  constexpr transform::HelpText framed =
      transform::apodization_help("one apodization: ", " (default: every one, the best kept)", 48);
  EXPECT_EQ(framed.view(),
            "one apodization: boxcar, triangle, hamming,\n"
            "blackman-harris, norton-beer-weak|medium|strong\n"
            "(nb-weak ...) or a code 0-6 (default: every one,\n"
            "the best kept)");
  // The short form is never split from its parenthesis, even where the
  // width falls inside it.
  EXPECT_EQ(transform::apodization_help("", "", 38).view(),
            "boxcar, triangle, hamming,\n"
            "blackman-harris,\n"
            "norton-beer-weak|medium|strong\n"
            "(nb-weak ...) or a code 0-6");
  // Every name the list shows is one the parser takes.
  for (const transform::Apodization& a : transform::apodizations()) {
    EXPECT_EQ(transform::apodization_from_text(a.name), a.code()) << a.name;
    if (!a.short_name.empty()) {
      EXPECT_EQ(transform::apodization_from_text(a.short_name), a.code()) << a.short_name;
    }
  }
}

TEST(Apodization, ReadFromTextAsAUserWritesIt) {
  const struct {
    const char* text;
    std::int32_t code;
  } cases[] = {
      {"boxcar", 0},           {"Triangle", 1},         {"HAMMING", 2},
      {"blackman_harris", 3},  {"blackmanharris", 3},   {"triang", 1},
      {"norton-beer-weak", 4}, {"nb-weak", 4},          {"NB_Medium", 5},
      {"nb-strong", 6},        {"0", 0},                {"4", 4},
      {"6", 6},                {"7", -1},               {"-1", -1},
      {"04", -1},              {"", -1},                {"gauss", -1},
      {"nb-", -1},             {"norton-beer", -1},     {"boxcar ", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(transform::apodization_from_text(c.text), c.code) << c.text;
}

}  // namespace
