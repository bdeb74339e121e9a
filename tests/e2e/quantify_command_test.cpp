// The quantify command run as a user runs it, on tests/data/quantify: two
// references present at 0.6 and 1.3, the third absent, in a measured
// spectrum made at 2 cm-1 with the medium Norton-Beer window.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "binary_run.h"

namespace fs = std::filesystem;

namespace {

fs::path prepared(const char* tag) {
  const fs::path root = e2e::make_temp_dir(tag);
  for (const char* name : {"measured.csv", "gas_a.csv", "gas_b.csv", "gas_c.csv"})
    fs::copy_file(fs::path(FTSD_TEST_DATA) / "quantify" / name, root / name);
  return root;
}

// The number after `key` in `text`.
double after(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return -1e300;
  return std::strtod(text.c_str() + at + key.size(), nullptr);
}

TEST(QuantifyCommand, FitsTheMixtureAndWritesItsPlot) {
  const fs::path root = prepared("quantify");
  const std::vector<std::string> args = {"quantify", "measured.csv", "gas_a.csv",  "gas_b.csv",
                                         "gas_c.csv", "-a",          "nb-medium", "--plot",
                                         "--csv",     "-o",          "out"};
  const e2e::RunResult r = e2e::run_tool(root.string(), args, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NEAR(after(r.out, "\ngas_a.csv"), 0.6, 0.006) << r.out;
  EXPECT_NEAR(after(r.out, "\ngas_b.csv"), 1.3, 0.013) << r.out;
  EXPECT_NE(r.out.find("Note: gas_c.csv is not detected"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Instrument: norton-beer-medium, resolution 2.00"), std::string::npos);
  const std::string svg = e2e::read_file((root / "out" / "measured-quantify.svg").string());
  for (const char* part : {"gas_a.csv", "gas_b.csv", "gas_c.csv", "residual", "fit"})
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  const std::string csv = e2e::read_file((root / "out" / "measured-quantify.csv").string());
  EXPECT_EQ(csv.rfind("wavenumber_cm-1,measured,fit,residual,share_1,share_2,share_3\n", 0), 0u);

  // The same as JSON, the amounts turned into concentrations by the path.
  std::vector<std::string> json = {"quantify", "measured.csv", "gas_a.csv", "gas_b.csv",
                                   "-a", "5", "--json", "--path-length", "2"};
  const e2e::RunResult j = e2e::run_tool(root.string(), json, "");
  ASSERT_EQ(j.status, 0) << j.err;
  EXPECT_EQ(j.out.front(), '{');
  EXPECT_EQ(j.out.substr(j.out.size() - 2), "}\n");
  EXPECT_EQ(j.out.find('\n'), j.out.size() - 1);
  EXPECT_NEAR(after(j.out, "\"concentration_umol_per_mol\":"), 0.3, 0.003) << j.out;
  EXPECT_NE(j.out.find("\"model\":\"absorbance\""), std::string::npos);
  fs::remove_all(root);
}

TEST(QuantifyCommand, RefusesWithStatusTwoOrOneAndWritesNothing) {
  const fs::path root = prepared("quantify-bad");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* words;
  };
  const Case cases[] = {
      {{"quantify", "measured.csv"}, 2, "needs a measured spectrum and at least one reference"},
      {{"quantify", "measured.csv", "gas_a.csv", "-a", "gauss"}, 2, "unknown apodization 'gauss'"},
      {{"quantify", "measured.csv", "gas_a.csv", "--model", "x"}, 2, "is not absorbance or linear"},
      {{"quantify", "measured.csv", "gas_a.csv", "--baseline-degree", "5"}, 2, "'5'"},
      {{"quantify", "measured.csv", "missing.csv", "--plot"}, 1, "missing.csv"},
  };
  for (const Case& c : cases) {
    const e2e::RunResult r = e2e::run_tool(root.string(), c.args, "");
    EXPECT_EQ(r.status, c.status) << c.words;
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.words;
  }
  EXPECT_FALSE(fs::exists(root / "quantify"));  // the default folder of the results
  fs::remove_all(root);
}

// The plot and the CSV are one set: a write that fails leaves the older
// set whole and prints the table before the reason; and the folder is
// tidied first (a temporary of an ended run removed, a user's file of a
// like name kept).
TEST(QuantifyCommand, OutputsAreOneSetAfterTheFolderIsTidied) {
  if (e2e::fault_binary().empty()) GTEST_SKIP() << "no tool with fault injection";
  const fs::path root = prepared("quantify-set");
  const std::vector<std::string> older = {"quantify", "measured.csv", "gas_a.csv", "-a", "boxcar",
                                          "--plot", "--csv", "-o", "out"};
  ASSERT_EQ(e2e::run_tool(root.string(), older, "").status, 0);
  const std::string svg = e2e::read_file((root / "out" / "measured-quantify.svg").string());
  const std::string csv = e2e::read_file((root / "out" / "measured-quantify.csv").string());
  e2e::write_file((root / "out" / "measured-quantify.svg.tmp999999999-0.ftsdegrade").string(), "left");
  e2e::write_file((root / "out" / "data.tmp999999999-1").string(), "the user's");

  std::vector<std::string> newer = older;
  newer[4] = "nb-medium";
  const e2e::RunResult r = e2e::run_tool_failing("disk_full:.csv", root.string(), newer, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Instrument: norton-beer-medium"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Wrote"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("measured-quantify.csv"), std::string::npos) << r.err;
  EXPECT_EQ(e2e::read_file((root / "out" / "measured-quantify.svg").string()), svg);
  EXPECT_EQ(e2e::read_file((root / "out" / "measured-quantify.csv").string()), csv);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root / "out")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data.tmp999999999-1", "measured-quantify.csv",
                                             "measured-quantify.svg"}));
  fs::remove_all(root);
}

}  // namespace

// A measured transmittance with a saturated point (T = 0, no absorbance)
// below the window fitted: the point is raised to the floor with one
// warning, and the fit goes on.
TEST(QuantifyCommand, SaturatedTransmittanceIsFlooredWithAWarning) {
  const fs::path root = prepared("quantify-saturated");
  const std::string absorbance = e2e::read_file((root / "measured.csv").string());
  std::string transmittance = "wavenumber,transmittance\n";
  std::size_t at = absorbance.find('\n') + 1;
  for (int row = 0; at < absorbance.size(); ++row) {
    const std::size_t comma = absorbance.find(',', at);
    const std::size_t end = absorbance.find('\n', comma);
    const double a = std::strtod(absorbance.c_str() + comma + 1, nullptr);
    char value[40];
    std::snprintf(value, sizeof value, "%.17g", row == 3 ? 0.0 : std::pow(10.0, -a));
    transmittance += absorbance.substr(at, comma - at) + "," + value + "\n";
    at = end + 1;
  }
  e2e::write_file((root / "measured_t.csv").string(), transmittance);
  const e2e::RunResult r = e2e::run_tool(
      root.string(),
      {"quantify", "measured_t.csv", "gas_a.csv", "gas_b.csv", "-a", "nb-medium", "--window", "2083:2200"},
      "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "ftsdegrade: measured_t.csv: warning: 1 point from 2081.5000 to 2081.5000 cm-1 with a "
            "transmittance below 1e-06 (at or below zero: no absorbance) written as absorbance 6\n");
  EXPECT_NEAR(after(r.out, "\ngas_a.csv"), 0.6, 0.006) << r.out;
  EXPECT_NEAR(after(r.out, "\ngas_b.csv"), 1.3, 0.013) << r.out;
}
