// The sidelobe search on hand-made shapes: where the main lobe ends, and
// which extremum beyond it counts.
#include <gtest/gtest.h>

#include <vector>

#include "transform/line_shape.h"

namespace {

transform::LineShape even(const std::vector<double>& right_half) {
  transform::LineShape s;
  const std::size_t h = right_half.size() - 1;
  s.shape.resize(2 * h + 1);
  s.offset.resize(2 * h + 1);
  for (std::size_t k = 0; k <= h; ++k) {
    s.shape[h + k] = s.shape[h - k] = right_half[k];
    s.offset[h + k] = 0.5 * static_cast<double>(k);
    s.offset[h - k] = -0.5 * static_cast<double>(k);
  }
  s.peak = h;
  return s;
}

TEST(LargestSidelobe, PicksTheLargestExtremumBeyondTheMainLobe) {
  struct Case {
    std::vector<double> half;
    bool found;
    double value, offset;
  };
  const std::vector<Case> cases = {
      // dips below zero, then a smaller positive lobe
      {{1.0, 0.5, 0.0, -0.2, -0.1, 0.05, 0.01}, true, -0.2, 1.5},
      // a positive minimum ends the main lobe but is no sidelobe itself
      {{1.0, 0.6, 0.3, 0.25, 0.26, 0.2, 0.1}, true, 0.26, 2.0},
      // a later lobe larger than the first
      {{1.0, 0.2, -0.01, 0.0, 0.03, 0.0, -0.001}, true, 0.03, 2.0},
      // falling all the way: no sidelobe
      {{1.0, 0.8, 0.5, 0.3, 0.2, 0.1, 0.05}, false, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const transform::Sidelobe s = transform::largest_sidelobe(even(c.half));
    EXPECT_EQ(s.found, c.found);
    EXPECT_EQ(s.value, c.value);
    EXPECT_EQ(s.offset, c.offset);
  }
}

TEST(LargestSidelobe, BoxcarLineShapeHasItsSincLobe) {
  transform::LineShape s;
  transform::compute_line_shape(1.0, {.apodization = 0}, 0.0, 0.001, s);
  const transform::Sidelobe lobe = transform::largest_sidelobe(s);
  ASSERT_TRUE(lobe.found);
  EXPECT_NEAR(lobe.value, -0.217234, 1e-4);
  EXPECT_NEAR(lobe.offset, 0.715148, 1e-3);
}

}  // namespace
