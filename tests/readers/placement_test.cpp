// The one placement rule: each kind of point list the reduction cannot lay
// on an even grid is refused with its reason; an even list gives its spacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "readers/placement.h"

namespace {

TEST(Placement, RefusesWhatNoEvenGridHolds) {
  struct Case {
    std::vector<double> x;
    const char* reason;
  };
  const std::vector<Case> cases{
      {{1000.0}, "only 1 point"},
      {{1000.0, 1001.0, 1000.0}, "the first and last wavenumbers are both 1000 cm-1"},
      {{1000.0, 1001.0, 1001.0, 1002.0}, "wavenumber 1001 cm-1 is repeated (points 2 and 3)"},
      {{1000.0, 1001.0, 1e308}, "wavenumber 1e+308 cm-1 (point 3) is too large to place"},
      {{-2e7, 0.0, 2e7}, "wavenumber -2e+07 cm-1 (point 1) is too large to place"},
      {{1000.0, 1001.5, 1002.0, 1003.0}, "not evenly spaced (point 2)"},
      {{1000.0, 1002.0, 1001.0, 1003.0}, "not evenly spaced (point 2)"},
  };
  for (const Case& c : cases) {
    readers::FileSpectrum s;
    s.x = c.x;
    s.y.assign(c.x.size(), 0.0);
    try {
      readers::check_placement(s, "f.csv");
      ADD_FAILURE() << c.reason;
    } catch (const core::FormatError& e) {
      EXPECT_EQ(e.file(), "f.csv");
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
    }
  }
}

TEST(Placement, GivesTheSignedSpacingOfAnEvenList) {
  readers::FileSpectrum s;
  s.x = {1003.0, 1002.05, 1001.0, 1000.0};  // within a tenth of its place
  s.y.assign(4, 0.0);
  EXPECT_EQ(readers::check_placement(s, "f.csv"), -1.0);
}

}  // namespace
