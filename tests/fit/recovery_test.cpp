// Recovery of known settings: "measured" spectra made by the tool's own
// reduction of a Lorentzian reference at a known resolution, window, shift,
// scale and baseline, with white noise at a peak signal-to-noise ratio of
// 1000 and of 100, are matched back to the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

#include "fit/match.h"
#include "synthetic.h"

namespace {

using fittest::Series;

struct Truth {
  std::int32_t window;
  double resolution, shift, scale, baseline, grid;
};

// Every window, resolutions 0.5 to 8 cm-1, shifts -0.3 to +0.3 cm-1,
// scales 0.3 to 3, baselines -0.05 to +0.05, reference grids 0.005 to 0.02.
const Truth truths[] = {
    {0, 0.5, 0.3, 1.0, 0.0, 0.005},   {1, 1.0, -0.3, 0.3, 0.05, 0.005},
    {2, 2.0, 0.1, 3.0, -0.05, 0.01},  {3, 4.0, -0.12, 1.7, 0.02, 0.02},
    {4, 8.0, 0.25, 0.6, -0.02, 0.02}, {5, 0.75, -0.05, 2.2, 0.01, 0.005},
    {6, 3.0, 0.2, 0.45, -0.04, 0.01}, {0, 6.0, -0.2, 2.5, 0.03, 0.02},
};

struct Made {
  Series reference;
  Series measured;
  double lo, hi;
};

// The measured spectrum lies on the reduction's own output grid: its
// spacing (a quarter to a half of the resolution) comes from the transform
// lengths and its offset from the reference's grid, neither shared with
// the grid the match reduces onto.
Made make(const Truth& t, double snr, std::uint64_t seed, double lines = 60.0) {
  const double r = t.resolution;
  Made m;
  // Lines over `lines` R in the middle of a window 40 R wider: the wider
  // window gives the tool's transform a finer path-difference sampling.
  m.lo = 1000.0 + 0.37 * r;
  m.hi = m.lo + (lines + 40.0) * r;
  m.reference =
      fittest::lorentzian_reference(m.lo - 14.0 * r - 0.41 * t.grid, m.hi + 14.0 * r, t.grid,
                                    1.3 * r, seed, m.lo + 20.0 * r, m.hi - 20.0 * r);
  reduce::Settings p;
  p.resolution = r;
  p.shift = t.shift;
  p.line_shape.apodization = t.window;
  p.window_low = m.lo;
  p.window_high = m.hi;
  m.measured = fittest::reduced(m.reference, p, fittest::workspace());
  double peak = 0.0;
  for (double& y : m.measured.y) {
    y *= t.scale;
    peak = std::max(peak, std::fabs(y));
  }
  fittest::Uniform noise(seed * 7919 + static_cast<std::uint64_t>(snr));
  for (double& y : m.measured.y) y += t.baseline + noise.normal() * peak / snr;
  return m;
}

fit::MatchResult run(const Made& m, double r) {
  fit::MatchOptions o;
  o.window_low = m.lo + 14.0 * r;
  o.window_high = m.hi - 14.0 * r;
  o.resolution_min = 0.25 * r;
  o.resolution_max = 4.0 * r;
  // These spectra have no stretch: the shift is recovered alone, as with
  // --no-stretch (the stretch's own table is in scale_recovery_test.cpp).
  o.fit_stretch = false;
  // Their scale multiplies the reduced absorbance: the linear form.
  o.model = fit::Model::linear;
  static fit::FineReduction work;
  return fit::match(m.reference.x, m.reference.y, m.reference.spacing, m.measured.x, m.measured.y,
                    o, work);
}

// Every window but the triangle ends in a step at L = 1/R, which the
// tool's reduction samples every dx = 1/band: the truth it makes is that of
// an end anywhere within dx of 1/R, that is of a resolution within half a
// step R^2 dx / 2 either side. The boxcar's fit is known to its own step.
double steps(const Made& m, const Truth& t, const fit::ApodizationFit& fitted) {
  if (t.window == 1) return 0.0;
  return 0.5 * t.resolution * t.resolution / m.measured.band + fitted.resolution_step;
}

TEST(MatchRecovery, AtPeakSignalToNoise1000EverySettingAndWindowComesBack) {
  std::uint64_t seed = 100;
  for (const Truth& t : truths) {
    SCOPED_TRACE(testing::Message() << "window " << t.window << " R " << t.resolution);
    const Made m = make(t, 1000.0, ++seed);
    const fit::MatchResult res = run(m, t.resolution);
    const fit::ApodizationFit& b = res.fits[res.best];
    EXPECT_EQ(b.apodization, t.window);
    EXPECT_EQ(res.verdict, fit::Verdict::clear);
    EXPECT_NEAR(b.resolution, t.resolution, 0.005 * t.resolution + steps(m, t, b));
    // The fitted shift places the values where they belong; the tool's
    // output wavenumbers, and so the measured spectrum, lie label_error
    // above that.
    EXPECT_NEAR(b.shift - m.measured.label_error, t.shift, 0.01 * t.resolution);
    EXPECT_NEAR(b.scale, t.scale, 0.005 * t.scale);
    EXPECT_NEAR(b.baseline, t.baseline, 0.002);
    EXPECT_FALSE(b.resolution_at_bound || b.shift_at_bound);
    // Standard errors for every parameter fitted.
    for (double e : {b.resolution_error, b.shift_error, b.scale_error, b.baseline_error}) {
      EXPECT_TRUE(std::isfinite(e) && e > 0.0) << e;
    }
    std::printf(
        "SNR 1000 window %d R %.2f: R %.5f (%.2g) s %+.5f (%.2g) a %.5f b %+.5f  "
        "R2 %.6f, runner-up %d evidence %.0f, %d reductions\n",
        t.window, t.resolution, b.resolution, b.resolution_error, b.shift, b.shift_error, b.scale,
        b.baseline, b.r_squared, res.fits[res.runner_up].apodization, res.evidence,
        res.reductions);
  }
}

TEST(MatchRecovery, AtPeakSignalToNoise100TheWindowIsClaimedOnlyWhenTheNoiseAllows) {
  std::uint64_t seed = 200;
  for (const Truth& t : truths) {
    SCOPED_TRACE(testing::Message() << "window " << t.window << " R " << t.resolution);
    const Made m = make(t, 100.0, ++seed);
    const fit::MatchResult res = run(m, t.resolution);
    // The figures of the right window, whether or not it wins.
    const auto right =
        std::find_if(res.fits.begin(), res.fits.end(),
                     [&](const fit::ApodizationFit& w) { return w.apodization == t.window; });
    ASSERT_NE(right, res.fits.end());
    EXPECT_NEAR(right->resolution, t.resolution, 0.02 * t.resolution + steps(m, t, *right));
    EXPECT_NEAR(right->shift - m.measured.label_error, t.shift, 0.03 * t.resolution);
    const fit::ApodizationFit& b = res.fits[res.best];
    if (res.verdict == fit::Verdict::clear) {
      EXPECT_EQ(b.apodization, t.window);
    }
    if (b.apodization != t.window) {
      EXPECT_EQ(res.verdict, fit::Verdict::ambiguous);
    }
    std::printf("SNR 100 window %d R %.2f: best %d, runner-up %d, evidence %.1f -> %s\n", t.window,
                t.resolution, b.apodization, res.fits[res.runner_up].apodization, res.evidence,
                res.verdict == fit::Verdict::clear ? "clear" : "ambiguous");
  }
}

// Over fewer lines (12 R of them, about 70 measured points) a spectrum
// made with the Hamming window cannot be told from strong Norton-Beer at a
// peak signal-to-noise of 100 (their line shapes at their best resolutions
// differ only in side lobes of a few per mille; at 1 cm-1 strong
// Norton-Beer even comes out ahead by a hair): the verdict says so and
// names the pair, and the right window's settings still come back.
TEST(MatchRecovery, AtPeakSignalToNoise100HammingOverFewLinesIsToldAsAmbiguous) {
  const Truth close[] = {
      {2, 4.0, 0.1, 1.0, 0.0, 0.02},
      {2, 1.0, -0.1, 1.0, 0.0, 0.005},
  };
  for (const Truth& t : close) {
    SCOPED_TRACE(testing::Message() << "window " << t.window << " R " << t.resolution);
    const Made m = make(t, 100.0, 77, 12.0);
    const fit::MatchResult res = run(m, t.resolution);
    EXPECT_EQ(res.verdict, fit::Verdict::ambiguous);
    EXPECT_LE(res.evidence, fit::distinct_apodizations);
    const std::int32_t pair[] = {res.fits[res.best].apodization,
                                 res.fits[res.runner_up].apodization};
    EXPECT_TRUE((pair[0] == 2 && pair[1] == 6) || (pair[0] == 6 && pair[1] == 2));
    const fit::ApodizationFit& right = res.fits[static_cast<std::size_t>(t.window)];
    EXPECT_NEAR(right.resolution, t.resolution, 0.02 * t.resolution + steps(m, t, right));
    EXPECT_NEAR(right.shift - m.measured.label_error, t.shift, 0.03 * t.resolution);
    std::printf("SNR 100, 12 R of lines, window %d R %.2f: best %d, runner-up %d, evidence %.1f\n",
                t.window, t.resolution, pair[0], pair[1], res.evidence);
  }
}

// The measured spectrum on an instrument's own grid: the truth evaluated
// by the fine reduction at wavenumbers whose spacing (0.3 to 0.45 R, no
// power-of-two fraction of any band) and offset (a fraction of a step off
// the reference's grid) belong to neither the reference nor the match.
// The evaluation places values where they belong, so the shift fitted is
// the shift made, with no label offset to take off. Its transform spans a
// band of its own (wider than the match's), so the truth is not the
// match's model sampled again.
struct Instrument {
  double step;    // spacing, in resolutions
  double offset;  // first point past the window's start, in steps
};

const Instrument instruments[] = {
    {0.3, 0.137}, {0.37, 0.61}, {0.45, 0.29}, {0.33, 0.83},
    {0.41, 0.052}, {0.43, 0.47}, {0.31, 0.71}, {0.39, 0.355},
};

struct OnGrid {
  Made made;
  double truth_band;  // band of the transform that made the truth, cm-1
};

OnGrid make_on_grid(const Truth& t, const Instrument& ins, double snr, std::uint64_t seed) {
  const double r = t.resolution;
  OnGrid o;
  Made& m = o.made;
  m.lo = 1000.0 + 0.37 * r;
  m.hi = m.lo + 100.0 * r;
  m.reference =
      fittest::lorentzian_reference(m.lo - 14.0 * r - 0.41 * t.grid, m.hi + 14.0 * r, t.grid,
                                    1.3 * r, seed, m.lo + 20.0 * r, m.hi - 20.0 * r);
  const double h = ins.step * r;
  for (double x = m.lo + 2.0 * r + ins.offset * h; x < m.hi - 2.0 * r; x += h)
    m.measured.x.push_back(x);
  m.measured.spacing = h;
  m.measured.y.assign(m.measured.x.size(), 0.0);
  static fit::FineReduction truth;
  fit::reduce_at(m.reference.x, m.reference.y, m.reference.spacing, r, t.window, t.shift,
                 m.measured.x, m.measured.y, truth);
  o.truth_band = truth.plan().band_high - truth.plan().band_low;
  double peak = 0.0;
  for (double& y : m.measured.y) {
    y *= t.scale;
    peak = std::max(peak, std::fabs(y));
  }
  fittest::Uniform noise(seed * 7919 + static_cast<std::uint64_t>(snr));
  for (double& y : m.measured.y) y += t.baseline + noise.normal() * peak / snr;
  return o;
}

// As steps() above, with the truth's end at 1/R sampled on its own band.
double steps_on_grid(const OnGrid& o, const Truth& t, const fit::ApodizationFit& fitted) {
  if (t.window == 1) return 0.0;
  return 0.5 * t.resolution * t.resolution / o.truth_band + fitted.resolution_step;
}

TEST(MatchRecovery, OnAnInstrumentGridAtPeakSignalToNoise1000EverySettingComesBack) {
  std::uint64_t seed = 300;
  for (std::size_t c = 0; c < std::size(truths); ++c) {
    const Truth& t = truths[c];
    const Instrument& ins = instruments[c];
    SCOPED_TRACE(testing::Message() << "window " << t.window << " R " << t.resolution
                                    << " step " << ins.step << " R");
    const OnGrid o = make_on_grid(t, ins, 1000.0, ++seed);
    const fit::MatchResult res = run(o.made, t.resolution);
    const fit::ApodizationFit& b = res.fits[res.best];
    EXPECT_EQ(b.apodization, t.window);
    EXPECT_EQ(res.verdict, fit::Verdict::clear);
    EXPECT_NEAR(b.resolution, t.resolution, 0.005 * t.resolution + steps_on_grid(o, t, b));
    EXPECT_NEAR(b.shift, t.shift, 0.01 * t.resolution);
    EXPECT_NEAR(b.scale, t.scale, 0.005 * t.scale);
    EXPECT_NEAR(b.baseline, t.baseline, 0.002);
    EXPECT_FALSE(b.resolution_at_bound || b.shift_at_bound);
    std::printf(
        "instrument grid, SNR 1000 window %d R %.2f step %.2f R: R %.5f s %+.5f a %.5f "
        "b %+.5f R2 %.6f, runner-up %d evidence %.0f\n",
        t.window, t.resolution, ins.step, b.resolution, b.shift, b.scale, b.baseline, b.r_squared,
        res.fits[res.runner_up].apodization, res.evidence);
  }
}

TEST(MatchRecovery, OnAnInstrumentGridAtPeakSignalToNoise100TheRightWindowsSettingsComeBack) {
  std::uint64_t seed = 400;
  for (std::size_t c = 0; c < std::size(truths); ++c) {
    const Truth& t = truths[c];
    const Instrument& ins = instruments[c];
    SCOPED_TRACE(testing::Message() << "window " << t.window << " R " << t.resolution
                                    << " step " << ins.step << " R");
    const OnGrid o = make_on_grid(t, ins, 100.0, ++seed);
    const fit::MatchResult res = run(o.made, t.resolution);
    const auto right =
        std::find_if(res.fits.begin(), res.fits.end(),
                     [&](const fit::ApodizationFit& w) { return w.apodization == t.window; });
    ASSERT_NE(right, res.fits.end());
    EXPECT_NEAR(right->resolution, t.resolution, 0.02 * t.resolution + steps_on_grid(o, t, *right));
    EXPECT_NEAR(right->shift, t.shift, 0.03 * t.resolution);
    const fit::ApodizationFit& b = res.fits[res.best];
    if (res.verdict == fit::Verdict::clear) {
      EXPECT_EQ(b.apodization, t.window);
    }
    if (b.apodization != t.window) {
      EXPECT_EQ(res.verdict, fit::Verdict::ambiguous);
    }
    std::printf("instrument grid, SNR 100 window %d R %.2f: best %d, runner-up %d, evidence %.1f -> %s\n",
                t.window, t.resolution, b.apodization, res.fits[res.runner_up].apodization,
                res.evidence, res.verdict == fit::Verdict::clear ? "clear" : "ambiguous");
  }
}

}  // namespace
