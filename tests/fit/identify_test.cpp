// Identification against a library: "measured" spectra made from library
// references (alone or mixed) through a random instrument, with a sloped
// baseline and noise, must name their references and no others; a molecule
// absent from the library must not be named.
#include "fit/identify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "synthetic.h"
#include "transform/apodization.h"

namespace {

using fittest::Series;

// Sizes the library in every test with several candidates; the two mixture cases each list six
// amounts to match it, so a change here has to change them too.
constexpr int library_size = 6;

// References of Lorentzian lines about 1.3 cm-1 apart on one 0.02 cm-1
// grid, peaks scaled to 0.3; the seeds make each a different molecule.
std::vector<Series> make_library(int count, std::uint64_t seed) {
  std::vector<Series> library;
  for (int j = 0; j < count; ++j) {
    // The lines stay 20 cm-1 inside the grid's ends. The seeds step by 17, so a library of six
    // started at 300 uses 300 to 385.
    Series s = fittest::lorentzian_reference(980.0, 1220.0, 0.02, 1.3,
                                             seed + 17 * static_cast<std::uint64_t>(j), 1000.0, 1200.0);
    // One common peak height makes amounts comparable between references: an amount of 0.5 stands
    // for a peak of 0.15 before the instrument, whichever reference it multiplies.
    const double top = *std::max_element(s.y.begin(), s.y.end());
    for (double& v : s.y) v *= 0.3 / top;
    library.push_back(std::move(s));
  }
  return library;
}

// Maps a true wavenumber sigma to the recorded x = (1 + stretch) * sigma + shift, so the shift is
// the displacement at wavenumber 0, not at the band. The field order matters, as one test fills it
// by position.
struct Instrument {
  double resolution;
  std::int32_t apodization;
  double shift;
  double stretch;
};

struct Measured {
  std::vector<double> x, y;
};

// The mixture sum amounts[j] * references[j] reduced with the instrument
// at points every 0.4 resolutions over 1030..1170 cm-1, plus a sloped
// baseline and noise at a peak signal-to-noise ratio of 1000.
Measured measure(const std::vector<Series>& refs, const std::vector<double>& amounts,
                 const Instrument& in, std::uint64_t seed) {
  // The sum goes by index, not wavenumber, on the first reference's grid. A reference lying
  // elsewhere may therefore be passed only with amount 0, and each needs at least as many samples
  // as the first.
  std::vector<double> mix(refs[0].y.size(), 0.0);
  for (std::size_t j = 0; j < refs.size(); ++j)
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += amounts[j] * refs[j].y[i];
  Measured m;
  std::vector<double> sigma;
  for (double x = 1030.0; x < 1170.0; x += 0.4 * in.resolution) {
    m.x.push_back(x);
    // Inverts the instrument's mapping: x = 1100 with shift 0.3 and stretch 3e-4 gives 1099.7 /
    // 1.0003, about 1099.370. The shift is thereby already contained in sigma, which is why the
    // reduction below gets a shift of 0.
    sigma.push_back((x - in.shift) / (1.0 + in.stretch));
  }
  m.y.assign(m.x.size(), 0.0);
  fit::FineReduction work;
  fit::reduce_at(refs[0].x, mix, 0.02, in.resolution, in.apodization, 0.0, sigma, m.y, work);
  // Taken before the baseline is added, so that the noise is scaled to the bands alone. The
  // baseline itself climbs from 0.0086 at 1030 cm-1 to about 0.0114 at 1170.
  const double top = *std::max_element(m.y.begin(), m.y.end());
  fittest::Uniform noise(seed);
  for (std::size_t i = 0; i < m.y.size(); ++i)
    m.y[i] += 0.01 + 2e-5 * (m.x[i] - 1100.0) + noise.normal() * top / 1000.0;
  return m;
}

fit::IdentifyResult run(const std::vector<Series>& library, const Measured& m) {
  std::vector<fit::ReferenceSpectrum> refs;
  for (const Series& s : library) refs.push_back({s.x, s.y, s.spacing});
  fit::IdentifyOptions o;
  o.threads = 2;
  // This range has to enclose the 0.7 to 1.6 cm-1 that random_instrument draws, or the true
  // resolution could not be found.
  o.fit.resolution_min = 0.4;
  o.fit.resolution_max = 3.0;
  return fit::identify(refs, m.x, m.y, o);
}

// Works on a copy because the fitted amounts run parallel to the order of `present`; sorting that
// list in place would pair amounts with the wrong references.
std::vector<std::size_t> sorted(std::vector<std::size_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A random instrument within the ranges searched.
Instrument random_instrument(std::uint64_t seed) {
  // All four values come from one generator in sequence, so reordering the draws changes the
  // instrument every seed stands for.
  fittest::Uniform u(seed);
  Instrument in;
  in.resolution = u.in(0.7, 1.6);
  // Truncation turns a draw in [0, 1) into a code from 0 to the count less one.
  in.apodization = static_cast<std::int32_t>(u() * transform::apodization_count);
  in.shift = u.in(-0.3, 0.3);
  in.stretch = u.in(-3e-4, 3e-4);
  return in;
}

TEST(Identify, EachReferenceThroughARandomInstrumentComesBackFirst) {
  const std::vector<Series> library = make_library(library_size, 300);
  for (std::size_t truth = 0; truth < library.size(); ++truth) {
    const Instrument in = random_instrument(40 + truth);
    SCOPED_TRACE(testing::Message() << "reference " << truth << ", resolution " << in.resolution
                                    << ", apodization " << in.apodization << ", shift "
                                    << in.shift << ", stretch " << in.stretch);
    std::vector<double> amounts(library.size(), 0.0);
    amounts[truth] = 1.0;
    const fit::IdentifyResult r = run(library, measure(library, amounts, in, 7 + truth));
    ASSERT_EQ(r.candidates.size(), library.size());
    EXPECT_EQ(r.candidates[0].reference, truth);
    EXPECT_GT(r.candidates[0].r_squared, 0.99);
    // With the candidates ordered best first, a runner-up below the threshold means that no other
    // reference alone passes as an identification.
    EXPECT_LT(r.candidates[1].r_squared, fit::identified_r_squared);
    ASSERT_TRUE(r.identified);
    EXPECT_EQ(r.identified_reference, truth);
    EXPECT_EQ(r.present, std::vector<std::size_t>{truth});
    EXPECT_NEAR(r.mixture.fit.amounts[0], 1.0, 0.03);
    // The instrument found is the one that recorded it.
    EXPECT_EQ(r.found().apodization, in.apodization);
    EXPECT_NEAR(r.found().resolution, in.resolution, 0.02 * in.resolution);
    // The fit reports its shift at the centre of the band, so the truth is moved there: shift 0.1
    // and stretch 2e-4 at 1100 cm-1 make 0.32.
    EXPECT_NEAR(r.found().centre_shift, in.shift + in.stretch * r.found().centre, 0.02);
  }
}

TEST(Identify, MixturesGiveExactlyTheirComponents) {
  const std::vector<Series> library = make_library(library_size, 500);
  struct Case {
    std::vector<double> amounts;
    std::vector<std::size_t> present;
  };
  const Case cases[] = {
      {{0.0, 0.7, 0.0, 0.0, 0.5, 0.0}, {1, 4}},
      {{0.6, 0.0, 0.4, 0.0, 0.0, 0.8}, {0, 2, 5}},
  };
  std::uint64_t seed = 60;
  for (const Case& c : cases) {
    // The increment takes effect before the noise seed is read below: the first case has
    // instrument seed 60 and noise seed 61.
    const Instrument in = random_instrument(seed++);
    SCOPED_TRACE(testing::Message() << c.present.size() << " components, resolution "
                                    << in.resolution << ", apodization " << in.apodization);
    const fit::IdentifyResult r = run(library, measure(library, c.amounts, in, seed));
    EXPECT_EQ(sorted(r.present), c.present);
    ASSERT_EQ(r.mixture.fit.amounts.size(), r.present.size());
    for (std::size_t k = 0; k < r.present.size(); ++k) {
      // `present` holds library indices, which look up the true amount. The tolerance is relative:
      // 0.02 for an amount of 0.4, 0.04 for 0.8.
      const double truth = c.amounts[r.present[k]];
      EXPECT_NEAR(r.mixture.fit.amounts[k], truth, 0.05 * truth) << "reference " << r.present[k];
      EXPECT_TRUE(r.mixture.fit.detected[k]);
    }
    EXPECT_GT(r.mixture.fit.r_squared, 0.99);
  }
}

TEST(Identify, AMoleculeAbsentFromTheLibraryIsNotIdentified) {
  const std::vector<Series> library = make_library(library_size, 700);
  // Same grid, line density and peak height as the library, so only the line pattern can tell the
  // stranger apart.
  const std::vector<Series> stranger = make_library(1, 9100);
  const fit::IdentifyResult r =
      run(library, measure(stranger, {1.0}, random_instrument(81), 82));
  EXPECT_FALSE(r.identified);
  EXPECT_TRUE(r.present.empty());
  EXPECT_LT(r.candidates[0].r_squared, fit::identified_r_squared);
}

TEST(Identify, AReferenceOutsideTheWindowIsListedWithItsReason) {
  std::vector<Series> library = make_library(2, 900);
  // Shares no wavenumber with the measured 1030 to 1170 cm-1, so nothing can be fitted; it must
  // still be listed, after those that could be.
  Series far = fittest::lorentzian_reference(2980.0, 3220.0, 0.02, 1.3, 77, 3000.0, 3200.0);
  library.push_back(far);
  const fit::IdentifyResult r = run(library, measure(library, {1.0, 0.0, 0.0}, random_instrument(3), 4));
  ASSERT_EQ(r.candidates.size(), 3u);
  EXPECT_EQ(r.candidates[0].reference, 0u);
  EXPECT_EQ(r.candidates[2].reference, 2u);
  EXPECT_TRUE(r.candidates[2].failed());
  EXPECT_TRUE(std::isnan(r.candidates[2].r_squared));
}

TEST(Identify, AMatchAssembledFromOneApodizationAtATimeIsTheWholeMatch) {
  const std::vector<Series> library = make_library(1, 1100);
  const Measured m = measure(library, {1.0}, {1.1, 4, 0.1, 1e-4}, 5);
  fit::MatchOptions o;
  o.resolution_min = 0.5;
  o.resolution_max = 2.5;
  o.model = fit::Model::linear;
  fit::FineReduction work;
  const Series& s = library[0];
  const fit::MatchResult whole = fit::match(s.x, s.y, s.spacing, m.x, m.y, o, work);
  std::vector<fit::MatchResult> parts;
  // Parts are collected in code order because best, runner_up and the loop below compare positions
  // in `fits`.
  for (std::int32_t a = 0; a < transform::apodization_count; ++a) {
    fit::MatchOptions one = o;
    one.apodization = a;
    parts.push_back(fit::match(s.x, s.y, s.spacing, m.x, m.y, one, work));
  }
  const fit::MatchResult combined = fit::combined_match(std::move(parts));
  ASSERT_EQ(combined.fits.size(), whole.fits.size());
  EXPECT_EQ(combined.best, whole.best);
  EXPECT_EQ(combined.runner_up, whole.runner_up);
  EXPECT_EQ(combined.verdict, whole.verdict);
  EXPECT_EQ(combined.evidence, whole.evidence);
  for (std::size_t i = 0; i < whole.fits.size(); ++i) {
    // Exact equality, without tolerance: an apodization's fit may depend neither on which others
    // are searched nor on what earlier matches left in the shared `work`. A NaN on both sides
    // would fail too.
    EXPECT_EQ(combined.fits[i].resolution, whole.fits[i].resolution);
    EXPECT_EQ(combined.fits[i].rms, whole.fits[i].rms);
  }
}

}  // namespace
