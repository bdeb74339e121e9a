// What the match says when it cannot match: another molecule's spectrum,
// and input with nothing to fit.
#include "fit/match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"
#include "synthetic.h"

namespace {

using fittest::Series;

TEST(Match, AnotherMoleculesSpectrumGivesAPoorFitAndNoConfidentWindow) {
  const double r = 1.0;
  const double lo = 2000.0, hi = lo + 100.0 * r;
  const Series reference =
      fittest::lorentzian_reference(lo - 14.0, hi + 14.0, 0.01, 1.3, 5, lo + 20.0, hi - 20.0);
  const Series other =
      fittest::lorentzian_reference(lo - 14.0, hi + 14.0, 0.01, 1.7, 6, lo + 20.0, hi - 20.0);
  reduce::Settings p;
  p.resolution = r;
  p.line_shape.apodization = 5;
  p.window_low = lo;
  p.window_high = hi;
  const Series measured = fittest::reduced(other, p, fittest::workspace());
  fit::MatchOptions o;
  o.window_low = lo + 14.0;
  o.window_high = hi - 14.0;
  fit::FineReduction work;
  const fit::MatchResult res =
      fit::match(reference.x, reference.y, reference.spacing, measured.x, measured.y, o, work);
  EXPECT_EQ(res.verdict, fit::Verdict::poor);
  EXPECT_LT(res.fits[res.best].r_squared, 0.5);
  // The same reference against its own reduction is claimed.
  const Series own = fittest::reduced(reference, p, fittest::workspace());
  const fit::MatchResult good =
      fit::match(reference.x, reference.y, reference.spacing, own.x, own.y, o, work);
  EXPECT_EQ(good.verdict, fit::Verdict::clear);
  EXPECT_EQ(good.fits[good.best].apodization, 5);
}

TEST(Match, WindowsThatAMisfitLeavesCloseAreNotRuledOut) {
  // The reference's own reduction under a ripple no model follows: every
  // window's residual is the ripple, spanning many points, and the windows'
  // fits differ by far less than it.
  const double r = 1.0;
  const double lo = 2000.0, hi = lo + 100.0 * r;
  const Series reference =
      fittest::lorentzian_reference(lo - 14.0, hi + 14.0, 0.01, 1.3, 5, lo + 20.0, hi - 20.0);
  reduce::Settings p;
  p.resolution = r;
  p.line_shape.apodization = 5;
  p.window_low = lo;
  p.window_high = hi;
  Series measured = fittest::reduced(reference, p, fittest::workspace());
  double peak = 0.0;
  for (double v : measured.y) peak = std::max(peak, v);
  for (std::size_t i = 0; i < measured.y.size(); ++i)
    measured.y[i] += 0.04 * peak * std::sin(measured.x[i] / 2.3);
  fit::MatchOptions o;
  o.window_low = lo + 14.0;
  o.window_high = hi - 14.0;
  o.model = fit::Model::linear;
  fit::FineReduction work;
  const fit::MatchResult res =
      fit::match(reference.x, reference.y, reference.spacing, measured.x, measured.y, o, work);
  const double best = res.fits[res.best].r_squared;
  const double second = res.fits[res.runner_up].r_squared;
  std::printf("R^2 %.4f and %.4f, evidence %.1f over %.0f of %d points\n", best, second,
              res.evidence, res.independent_points, res.points);
  EXPECT_NE(res.verdict, fit::Verdict::clear);
  // Counted over every point, the same residuals would have ruled it out.
  EXPECT_GT(res.evidence * res.points / res.independent_points, fit::distinct_apodizations);
}

TEST(Match, RefusesInputWithNothingToMatchWithASentenceSayingWhy) {
  const Series reference =
      fittest::lorentzian_reference(1000.0, 1100.0, 0.01, 1.3, 5, 1010.0, 1090.0);
  reduce::Settings p;
  p.resolution = 1.0;
  p.line_shape.apodization = 1;
  p.window_low = 1020.0;
  p.window_high = 1080.0;
  const Series measured = fittest::reduced(reference, p, fittest::workspace());
  std::vector<double> shifted = measured.x;
  for (double& x : shifted) x += 500.0;
  std::vector<double> flat(measured.y.size(), 0.25);
  std::vector<double> coarse_x, coarse_y;
  for (std::size_t i = 0; i < measured.x.size(); i += 16) {
    coarse_x.push_back(measured.x[i]);
    coarse_y.push_back(measured.y[i]);
  }
  struct Case {
    const std::vector<double>* x;
    const std::vector<double>* y;
    double r_max;
    const char* words;
  };
  const Case cases[] = {
      {&shifted, &measured.y, 0.0, "do not overlap"},
      {&measured.x, &flat, 0.0, "is flat"},
      {&coarse_x, &coarse_y, 3.0, "coarser than the resolutions searched"},
  };
  fit::FineReduction work;
  for (const Case& c : cases) {
    fit::MatchOptions o;
    o.resolution_max = c.r_max;
    try {
      fit::match(reference.x, reference.y, reference.spacing, *c.x, *c.y, o, work);
      ADD_FAILURE() << "accepted: " << c.words;
    } catch (const core::ArgumentError& f) {
      EXPECT_NE(std::string(f.what()).find(c.words), std::string::npos) << std::string(f.what());
    }
  }
}

}  // namespace
