#include <gtest/gtest.h>

#include <vector>

#include "core/spectrum.h"
#include "reduce/ascend.h"

namespace {

TEST(Ascend, ReversesDescendingAndFlatSpectraOnly) {
  struct Case {
    std::vector<double> x;
    std::vector<double> expected_x;
    double expected_d;
  };
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 1.0},               // ascending: untouched
      {{5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}, -1.0},  // odd count: middle stays
      {{4, 3, 2, 1}, {1, 2, 3, 4}, -1.0},
      {{7, 7}, {7, 7}, -1.0},                    // equal ends are reversed too
  };
  for (const Case& c : cases) {
    std::vector<double> x = c.x;
    std::vector<double> y = c.x;  // y follows x
    core::Spectrum s;
    s.x = x;
    s.y = y;
    s.npts = static_cast<std::int32_t>(x.size());
    s.spacing = 1.0;
    reduce::ascend(s);
    EXPECT_EQ(x, c.expected_x);
    EXPECT_EQ(y, c.expected_x);
    EXPECT_EQ(s.spacing, c.expected_d);
  }
}

TEST(Ascend, OnlyThePointsInUseMove) {
  // Storage longer than the spectrum: the points beyond npts stay.
  std::vector<double> x{3, 2, 1, 50, 60};
  std::vector<double> y{30, 20, 10, 500, 600};
  core::Spectrum s;
  s.x = x;
  s.y = y;
  s.npts = 3;
  s.spacing = -1.0;
  reduce::ascend(s);
  EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 50, 60}));
  EXPECT_EQ(y, (std::vector<double>{10, 20, 30, 500, 600}));
  EXPECT_EQ(s.spacing, 1.0);
}

}  // namespace
