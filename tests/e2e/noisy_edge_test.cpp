// A detector's noisy edge far from the window: the verbs reduce only the
// part of the input the window and the line shape's margin need, so a
// spectrum with a wild edge gives the values of the same spectrum cut short
// of it; inside that part, absorbances far below zero are raised to -1 with
// one warning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/binary_run.h"

namespace fs = std::filesystem;

namespace {

constexpr double edge_top = 520.0;
constexpr double upper_edge_bottom = 4280.0;

// A survey spectrum as old gas files hold it: 401 to 4400 cm-1 every
// 0.1205 cm-1, a sloping baseline, 300 lines of 0.01 to 0.8 absorbance, and
// a detector edge of uniform noise in -6..+6 absorbance from 401 to 520 cm-1
// (and, with `upper_edge`, from 4280 cm-1 up).
struct Survey {
  std::vector<double> x, a;
  bool upper_edge = false;
  bool on_edge(double x) const { return x <= edge_top || (upper_edge && x >= upper_edge_bottom); }
};

// A fixed pseudo-random sequence in [0, 1), the same on every library.
struct Sequence {
  std::uint64_t state = 12345;
  double next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1.0p-53;
  }
};

Survey survey(bool upper_edge) {
  Sequence random;
  Survey s;
  s.upper_edge = upper_edge;
  const int n = 33184;
  for (int i = 0; i < n; ++i) s.x.push_back(401.0 + 3999.0 * i / (n - 1));
  std::vector<double> centre, depth, width;
  for (int k = 0; k < 300; ++k) {
    centre.push_back(700.0 + 2600.0 * random.next());
    depth.push_back(0.01 + 0.79 * random.next());
    width.push_back(0.05 + 0.25 * random.next());
  }
  for (double x : s.x) {
    double a = 0.02 + 1e-5 * (x - 400.0);
    for (std::size_t k = 0; k < centre.size(); ++k) {
      const double d = (x - centre[k]) / width[k];
      if (std::fabs(d) < 30.0) a += depth[k] * std::exp(-d * d);
    }
    if (s.on_edge(x)) a = -6.0 + 12.0 * random.next();
    s.a.push_back(a);
  }
  return s;
}

// The points from `from` (cm-1) to `to` as a text file; transmittance
// (10^-a) when asked, its edge then noise in -1..1.9 as a transmittance
// detector's dead edge holds it.
std::string text_file(const Survey& s, double from, double to, bool transmittance) {
  std::string t = transmittance ? "wavenumber,T\n" : "wavenumber,absorbance\n";
  char line[64];
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    if (s.x[i] < from || s.x[i] > to) continue;
    const bool edge = s.on_edge(s.x[i]);
    const double y = !transmittance ? s.a[i] : edge ? -1.0 + 2.9 * (s.a[i] + 6.0) / 12.0 : std::pow(10.0, -s.a[i]);
    std::snprintf(line, sizeof line, "%.17g,%.17g\n", s.x[i], y);
    t += line;
  }
  return t;
}

std::vector<std::pair<double, double>> csv_points(const std::string& text) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    const std::size_t comma = line.find(',');
    points.emplace_back(std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1)));
  }
  return points;
}

struct EdgeCase {
  const char* apodization;
  const char* resolution;
  const char* window;
  bool transmittance = false;
  bool upper_edge = false;
};

TEST(NoisyEdge, FarFromTheWindowItChangesNothing) {
  const EdgeCase cases[] = {
      {"nb-weak", "4", "900:3200"},                         // the survey reduced as users do
      {"boxcar", "1", "1500:2500"},                         // the slowest sidelobes
      {"hamming", "8", "3200:900"},                         // high to low, coarse
      {"nb-strong", "2", "800:3400", true},                 // a transmittance file
      {"blackman-harris", "4", "1000:3000", false, true},   // a wild edge at both ends
  };
  const Survey plain = survey(false);
  const Survey both = survey(true);
  const std::string dir = e2e::make_temp_dir("noisy-edge");
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(std::string(c.apodization) + " -r " + c.resolution + " -w " + c.window);
    const Survey& s = c.upper_edge ? both : plain;
    const double keep_to = c.upper_edge ? upper_edge_bottom - 20.0 : 1e9;
    e2e::write_file(dir + "/wild.csv", text_file(s, 0.0, 1e9, c.transmittance));
    e2e::write_file(dir + "/cut.csv", text_file(s, 560.0, keep_to, c.transmittance));
    const auto r = e2e::run_tool(dir, {"reduce", "wild.csv", "cut.csv", "-r", c.resolution, "-a", c.apodization,
                                       "-w", c.window, "-o", "out", "--csv", "-q"},
                                 "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no floor, nothing raised
    const auto wild = csv_points(e2e::read_file(dir + "/out/wild.csv"));
    const auto cut = csv_points(e2e::read_file(dir + "/out/cut.csv"));
    ASSERT_EQ(wild.size(), cut.size());
    ASSERT_GT(wild.size(), 100u);
    double largest = 0.0;
    for (std::size_t i = 0; i < wild.size(); ++i) {
      EXPECT_NEAR(wild[i].first, cut[i].first, 1e-9);
      EXPECT_LT(wild[i].second, 2.0) << wild[i].first;
      largest = std::max(largest, std::fabs(wild[i].second - cut[i].second));
    }
    EXPECT_LT(largest, 1e-3);
  }
  fs::remove_all(dir);
}

// The batch form's bytes reduce all the input its transform holds: there
// the edge still reaches the window, which is why the verbs do otherwise.
TEST(NoisyEdge, BatchLabelsKeepTheBatchFormsReduction) {
  const std::string dir = e2e::make_temp_dir("noisy-edge-batch");
  e2e::write_file(dir + "/wild.csv", text_file(survey(false), 0.0, 1e9, false));
  const auto r = e2e::run_tool(dir, {"reduce", "wild.csv", "-r", "4", "-w", "900:3200", "-o", "out", "--batch-labels"},
                               "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("written as absorbance 6"), std::string::npos) << r.err;
  fs::remove_all(dir);
}

// Within the margin the edge is reduced, its impossible absorbances raised
// to -1: one warning counts them and gives their range, and no output
// point reaches the floor.
TEST(NoisyEdge, InsideTheMarginImpossibleAbsorbancesAreRaisedWithOneWarning) {
  const Survey s = survey(false);
  const std::string dir = e2e::make_temp_dir("noisy-edge-near");
  e2e::write_file(dir + "/wild.csv", text_file(s, 0.0, 1e9, false));
  // -r 2: the margin is 64 cm-1, so 540 - 64 = 476 .. 520 cm-1 of the edge is kept.
  const auto r = e2e::run_tool(dir, {"reduce", "wild.csv", "-r", "2", "-w", "540:1500", "-o", "out", "--csv", "-q"},
                               "");
  ASSERT_EQ(r.status, 0) << r.err;
  int raised = 0;
  double low = 0.0, high = 0.0;
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    if (s.x[i] < 476.0 || s.x[i] > 1564.0 || !(s.a[i] < -1.0)) continue;
    if (raised == 0) low = s.x[i];
    high = s.x[i];
    ++raised;
  }
  char expected[400];
  std::snprintf(expected, sizeof expected,
                "ftsdegrade: wild.csv: warning: %d input points from %.4f to %.4f cm-1 with an absorbance "
                "below -1 (a transmittance above 10, which no measurement gives: a noisy edge) reduced as "
                "absorbance -1\n",
                raised, low, high);
  EXPECT_GT(raised, 50);
  EXPECT_EQ(r.err, expected);
  for (const auto& [x, a] : csv_points(e2e::read_file(dir + "/out/wild.csv"))) {
    EXPECT_TRUE(std::isfinite(a) && a < 6.0) << x;
  }
  fs::remove_all(dir);
}

}  // namespace
