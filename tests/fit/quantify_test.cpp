// Quantification of mixtures: "measured" spectra made as the reduction of
// 10^(-sum amount_j * A_j) for references of Lorentzian lines, with noise,
// are fitted back with one shared instrument.
#include "fit/quantify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "synthetic.h"

namespace {

using fittest::Series;

struct Mixture {
  std::vector<Series> references;
  std::vector<double> x, y;
};

// References of lines 1.3 R apart on one 0.02 cm-1 grid, each peak scaled
// to `peak`; measured every 0.4 R over 1030..1370 cm-1 at resolution r with
// the window, shift and stretch given, and noise at a peak signal-to-noise
// ratio `snr`.
Mixture make(const std::vector<double>& amounts, double peak, double r, std::int32_t window,
             double snr, std::uint64_t seed) {
  Mixture m;
  for (std::size_t j = 0; j < amounts.size(); ++j) {
    Series s = fittest::lorentzian_reference(980.0, 1420.0, 0.02, 1.3 * r, seed + 11 * j, 1000.0,
                                             1400.0);
    const double top = *std::max_element(s.y.begin(), s.y.end());
    for (double& v : s.y) v *= peak / top;
    m.references.push_back(std::move(s));
  }
  std::vector<double> mix(m.references[0].y.size(), 0.0);
  for (std::size_t j = 0; j < amounts.size(); ++j)
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += amounts[j] * m.references[j].y[i];
  const double shift = 0.3, stretch = 4e-4;
  std::vector<double> sigma;
  for (double x = 1030.0; x < 1370.0; x += 0.4 * r) {
    m.x.push_back(x);
    sigma.push_back((x - shift) / (1.0 + stretch));
  }
  m.y.assign(m.x.size(), 0.0);
  fit::FineReduction work;
  fit::reduce_at(m.references[0].x, mix, 0.02, r, window, 0.0, sigma, m.y, work);
  const double top = *std::max_element(m.y.begin(), m.y.end());
  fittest::Uniform noise(seed);
  for (std::size_t i = 0; i < m.y.size(); ++i)
    m.y[i] += 0.02 + 1e-5 * (m.x[i] - 1200.0) + noise.normal() * top / snr;
  return m;
}

fit::QuantifyResult run(const Mixture& m, std::int32_t window, double r, fit::Model model) {
  std::vector<fit::ReferenceSpectrum> refs;
  for (const Series& s : m.references) refs.push_back({s.x, s.y, s.spacing});
  fit::FitOptions o;
  o.apodization = window;
  o.resolution_min = 0.5 * r;
  o.resolution_max = 2.0 * r;
  o.model = model;
  fit::QuantifyWork work;
  return fit::quantify(refs, m.x, m.y, o, work);
}

TEST(Quantify, ThreeReferencesOneAbsentComeBackAtBothNoiseLevels) {
  const std::vector<double> truth = {0.8, 1.6, 0.0};
  struct Level {
    double snr;
    double relative;  // how close the present amounts must come
  };
  for (const Level level : {Level{1000.0, 0.01}, Level{100.0, 0.05}}) {
    SCOPED_TRACE(testing::Message() << "SNR " << level.snr);
    const Mixture m = make(truth, 0.3, 1.0, 4, level.snr, 70);
    const fit::QuantifyResult q = run(m, 4, 1.0, fit::Model::absorbance);
    const fit::InstrumentFit& f = q.fit;
    ASSERT_EQ(f.amounts.size(), 3u);
    for (std::size_t j = 0; j < 2; ++j) {
      EXPECT_NEAR(f.amounts[j], truth[j], level.relative * truth[j]) << "reference " << j;
      EXPECT_TRUE(f.amount_errors[j] > 0.0 && std::isfinite(f.amount_errors[j]));
    }
    EXPECT_LT(std::fabs(f.amounts[2]), 2.0 * f.amount_errors[2]);
    EXPECT_TRUE(f.detected[0] && f.detected[1]);
    EXPECT_FALSE(f.detected[2]);
    EXPECT_NEAR(f.resolution, 1.0, 0.01);
    EXPECT_NEAR(f.stretch, 4e-4, 5e-5);
    std::printf("SNR %.0f: amounts %.5f (%.1e) %.5f (%.1e) %+.5f (%.1e), R %.4f, R2 %.6f\n",
                level.snr, f.amounts[0], f.amount_errors[0], f.amounts[1], f.amount_errors[1],
                f.amounts[2], f.amount_errors[2], f.resolution, f.r_squared);
    // The parts add up to the fit in the linear form; the residual is the
    // measured less the fit everywhere.
    for (std::size_t i = 0; i < q.x.size(); ++i)
      EXPECT_DOUBLE_EQ(q.residual[i], q.measured[i] - q.fitted[i]);
  }
}

TEST(Quantify, AStrongBandNeedsTheAbsorbanceBeforeTheReduction) {
  // A reference of peak absorbance 0.15 (one unit of amount) at amount 10:
  // lines of peak absorbance 1.5 before the reduction, far narrower than
  // the resolution.
  const std::vector<double> truth = {10.0};
  const Mixture m = make(truth, 0.15, 2.0, 6, 1000.0, 90);
  const double inside = run(m, 6, 2.0, fit::Model::absorbance).fit.amounts[0];
  const double linear = run(m, 6, 2.0, fit::Model::linear).fit.amounts[0];
  std::printf("strong band, amount 10: absorbance model %.4f, linear form %.4f (bias %+.1f %%)\n",
              inside, linear, 10.0 * (linear - 10.0));
  EXPECT_NEAR(inside, 10.0, 0.1);
  // The linear form's bias is what the default model removes.
  EXPECT_GT(std::fabs(linear - 10.0), 0.1);
  EXPECT_GT(std::fabs(linear - 10.0), 5.0 * std::fabs(inside - 10.0));
}

// Each apodization in turn makes strong bands (peak absorbance 1.5 before
// the reduction, where the linear form's shapes are wrong); quantify tries
// every one, each refined in the absorbance model before the ranking, and
// the true one wins. The residuals it lists are those of the ranked fits.
TEST(Quantify, OnStrongBandsTheApodizationTheyWereMadeWithIsChosen) {
  for (std::int32_t window = 0; window < 7; ++window) {
    SCOPED_TRACE(testing::Message() << "window " << window);
    const Mixture m = make({10.0}, 0.15, 2.0, window, 1000.0, 120 + static_cast<std::uint64_t>(window));
    const fit::QuantifyResult q = run(m, -1, 2.0, fit::Model::absorbance);
    EXPECT_EQ(q.fit.apodization, window);
    EXPECT_NEAR(q.fit.amounts[0], 10.0, 0.1);
    ASSERT_EQ(q.apodization_rms.size(), 7u);
    const double chosen = q.apodization_rms[static_cast<std::size_t>(q.fit.apodization)];
    EXPECT_EQ(chosen, q.fit.rms);
    for (double rms : q.apodization_rms) EXPECT_FALSE(rms < chosen);
    std::printf("strong bands made with %d: chose %d, rms %.3e, amount %.4f\n", window,
                q.fit.apodization, q.fit.rms, q.fit.amounts[0]);
  }
}

// A broad band the references miss (a heavier molecule's unresolved band,
// say) under an absent reference whose lines all lie within it: that
// reference takes up part of the band, and its amount stands off zero by
// many uncertainties counted as if every residual were independent. The
// residual is the rest of the band, smooth over many points; counting its
// independent residuals, the absent reference is not detected, while the
// present ones are.
TEST(Quantify, AnAbsentReferenceThatTakesUpAMisfitIsNotDetected) {
  const double r = 1.0;
  Mixture m = make({0.8, 1.6, 0.0}, 0.3, r, 4, 1000.0, 70);
  Series absent = fittest::lorentzian_reference(980.0, 1420.0, 0.02, 1.3 * r, 93, 1180.0, 1220.0);
  const double top = *std::max_element(absent.y.begin(), absent.y.end());
  for (double& v : absent.y) v *= 0.3 / top;
  m.references[2] = absent;
  for (std::size_t i = 0; i < m.x.size(); ++i) {
    const double d = (m.x[i] - 1200.0) / 15.0;
    m.y[i] += 0.01 * std::exp(-0.5 * d * d);
  }

  const fit::QuantifyResult q = run(m, 4, r, fit::Model::absorbance);
  const fit::InstrumentFit& f = q.fit;
  const double inflation = std::sqrt(static_cast<double>(q.points) / f.independent_points);
  std::printf("missed band: amounts %.4f (%.1e) %.4f (%.1e) %+.4f (%.1e), rho %.3f, n_eff %.1f of %d\n",
              f.amounts[0], f.amount_errors[0], f.amounts[1], f.amount_errors[1], f.amounts[2],
              f.amount_errors[2], f.residual_correlation, f.independent_points, q.points);
  EXPECT_GT(f.residual_correlation, 0.5);
  // Counted as independent, the absent reference would stand out.
  EXPECT_GT(std::fabs(f.amounts[2]), 3.0 * f.amount_errors[2] / inflation);
  EXPECT_FALSE(f.detected[2]);
  EXPECT_TRUE(f.detected[0] && f.detected[1]);
}

}  // namespace
