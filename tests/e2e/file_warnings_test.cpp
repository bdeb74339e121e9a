// Whole runs over files real users hold: what the readers tolerate is
// warned about everywhere (info, info --json, the verbs' standard error, the
// parameter-file run), transmittance with zeros and an absorbance with a
// noisy edge reduce to finite values at the transmittance floor, and files
// that cannot be used are refused in plain words with their exit status.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/binary_run.h"

namespace fs = std::filesystem;

namespace {

const fs::path readers_data = fs::path(FTSD_TEST_DATA) / "readers";

// A folder holding copies of the named fixtures under in/.
std::string folder_with(const std::string& tag, const std::vector<std::string>& fixtures) {
  const std::string dir = e2e::make_temp_dir(tag);
  fs::create_directories(dir + "/in");
  for (const std::string& f : fixtures) {
    fs::copy_file(readers_data / f, fs::path(dir) / "in" / fs::path(f).filename());
  }
  return dir;
}

TEST(FileWarnings, InfoListsThemInTextAndJson) {
  const std::string dir = folder_with("warn-info", {"warned/lagging.jdx", "warned/percent.csv"});
  const auto text = e2e::run_tool(dir, {"info", "in/lagging.jdx", "in/percent.csv"}, "");
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("  warning:    line abscissae disagree with the points they start, from line 13 "
                          "on, by up to 1 point; the abscissae are taken from ##FIRSTX=, ##LASTX= and "
                          "##NPOINTS=\n  read:       yes\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("  y unit:     transmittance-percent\n"), std::string::npos) << text.out;
  const auto json = e2e::run_tool(dir, {"info", "--json", "in/percent.csv"}, "");
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"warnings\": [\"transmittance values up to 112, where the units say a "
                          "fraction: read as percent\"], \"readable\": true"),
            std::string::npos)
      << json.out;
  fs::remove_all(dir);
}

// The verbs go on and say it on standard error, with -q too.
TEST(FileWarnings, ReduceOfTransmittanceWithZerosIsFiniteAndFloored) {
  const std::string dir = folder_with("warn-zeros", {"warned/negative_noise.jdx"});
  const auto r = e2e::run_tool(dir, {"reduce", "-q", "in/negative_noise.jdx", "-r", "4", "-a", "boxcar",
                                     "--csv", "-o", "out"},
                               "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "ftsdegrade: in/negative_noise.jdx: warning: 1 output point from 260.0000 to 260.0000 cm-1 "
            "with a transmittance below 1e-06 (at or below zero: no absorbance) written as absorbance 6\n");
  std::istringstream csv(e2e::read_file(dir + "/out/negative_noise.csv"));
  std::string line;
  std::getline(csv, line);  // header
  int points = 0;
  while (std::getline(csv, line)) {
    const double a = std::stod(line.substr(line.find(',') + 1));
    EXPECT_TRUE(std::isfinite(a) && a <= 6.0) << line;
    ++points;
  }
  EXPECT_EQ(points, 5);
  fs::remove_all(dir);
}

// The edge alternates absorbances of 6 and -2 below 450 cm-1: reduced as
// read, its transmittances of 100 would ring through the output and floor
// it. Where the window's margin (32 resolutions) reaches it, its -2 are
// raised to -1 with one warning and nothing is floored; a window farther
// away leaves it out.
TEST(FileWarnings, NoisyEdgeIsRaisedNearTheWindowAndLeftOutFarFromIt) {
  const std::string dir = folder_with("warn-edge", {"noisy_edge.csv"});
  const std::string raised =
      "ftsdegrade: in/noisy_edge.csv: warning: 33 input points from 400.5000 to 448.5000 cm-1 with an "
      "absorbance below -1 (a transmittance above 10, which no measurement gives: a noisy edge) reduced as "
      "absorbance -1\n";
  const struct {
    std::vector<std::string> window;
    std::string err;
  } cases[] = {{{}, raised}, {{"-w", "470:1000"}, raised}, {{"-w", "600:1000"}, ""}};
  for (const auto& c : cases) {
    std::vector<std::string> args{"reduce", "in/noisy_edge.csv", "-r", "4", "-o", "out"};
    args.insert(args.end(), c.window.begin(), c.window.end());
    const auto r = e2e::run_tool(dir, args, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(r.out.find("-> "), std::string::npos);
  }
  fs::remove_all(dir);
}

TEST(FileWarnings, SettingsThatGiveNoReductionAreWarnedAbout) {
  const std::string dir = folder_with("warn-settings", {"noisy_edge.csv"});
  const auto fine = e2e::run_tool(dir, {"reduce", "-q", "in/noisy_edge.csv", "-r", "0.5", "-w", "600:900",
                                        "-o", "out"},
                                  "");
  EXPECT_EQ(fine.status, 0) << fine.err;
  EXPECT_EQ(fine.err,
            "ftsdegrade: in/noisy_edge.csv: warning: the resolution 0.5 cm-1 is finer than twice the "
            "input's spacing (0.5000 cm-1): there is little or nothing to reduce\n");
  fs::remove_all(dir);
}

TEST(FileWarnings, PlainWordsForFilesThatCannotBeUsed) {
  const std::string dir = folder_with("warn-refused", {"script.py", "picture.png", "raman.spc"});
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string not_spectrum =
      "not an SPC, JCAMP-DX or text spectrum: it has no SPC header (version byte 0x4B or 0x4D), does "
      "not start with ##TITLE= and does not hold two numbers a line\n";
  const std::string raman = "x unit Raman shift, cm-1: not an infrared spectrum over wavenumbers\n";
  const std::vector<Case> cases{
      {{"reduce", "in/script.py", "-r", "4"}, 1, "ftsdegrade: in/script.py: " + not_spectrum},
      {{"reduce", "in/picture.png", "-r", "4"}, 1, "ftsdegrade: in/picture.png: " + not_spectrum},
      {{"reduce", "in/raman.spc", "-r", "4"}, 1, "ftsdegrade: in/raman.spc: " + raman},
      {{"info", "in/raman.spc"}, 1, ""},
      {{"reduce", "in/raman.spc", "-r", "4", "--min-transmittance", "0"}, 2,
       "ftsdegrade reduce: option '--min-transmittance' needs a transmittance above 0 and below 1, not "
       "'0'\nTry 'ftsdegrade reduce --help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const auto r = e2e::run_tool(dir, c.args, "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (c.args[0] == "info") {
      EXPECT_NE(r.out.find("  read:       no: " + raman), std::string::npos) << r.out;
    }
  }
  EXPECT_FALSE(fs::exists(dir + "/script.bpd") || fs::exists(dir + "/picture.bpd") ||
               fs::exists(dir + "/raman.bpd"));
  fs::remove_all(dir);
}

// The parameter-file run prints a JCAMP-DX file's warnings below its input
// block and goes on.
// Units the file leaves open are read as wavenumbers and absorbance, and
// said so: an SPC file whose header says "arbitrary" (the shipped benzene
// spectrum with its type bytes cleared), a text file with other names.
TEST(FileWarnings, UnitsTheFileDoesNotConfirmAreSaidEverywhere) {
  const std::string dir = e2e::make_temp_dir("warn-units");
  std::string spc = e2e::read_file(std::string(FTSD_TEST_DATA) +
                                   "/e2e/formats_jcamp_csv_spc/work/new-benzene-absorbance-ascending.spc");
  e2e::write_file(dir + "/benzene.spc", spc);
  spc[28] = 0;  // x type: arbitrary
  spc[29] = 0;  // y type: arbitrary intensity
  e2e::write_file(dir + "/arbitrary.spc", spc);
  e2e::write_file(dir + "/named.csv", "x,intensity\n1000,0.1\n1001,0.2\n1002,0.1\n1003,0.1\n");
  const std::string x_arbitrary =
      "x unit arbitrary: the abscissae are read as wavenumbers (cm-1), which the file does not confirm";
  const std::string y_arbitrary =
      "y unit arbitrary intensity: the ordinates are read as absorbance, which the file does not confirm";
  const auto info = e2e::run_tool(dir, {"info", "arbitrary.spc", "named.csv"}, "");
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("  warning:    " + x_arbitrary + "\n  warning:    " + y_arbitrary + "\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("  warning:    the ordinate column is named 'intensity': read as absorbance, which "
                          "the file does not confirm\n"),
            std::string::npos)
      << info.out;
  const auto r = e2e::run_tool(dir, {"reduce", "-q", "arbitrary.spc", "-r", "8", "-o", "out"}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "ftsdegrade: arbitrary.spc: warning: " + x_arbitrary + "\nftsdegrade: arbitrary.spc: warning: " +
                       y_arbitrary + "\n");
  // The file as shipped says cm-1 and absorbance: nothing to say.
  const auto plain = e2e::run_tool(dir, {"info", "benzene.spc"}, "");
  EXPECT_EQ(plain.out.find("warning"), std::string::npos) << plain.out;
  fs::remove_all(dir);
}

// An absorption coefficient keeps its units through the reduction: the
// CSV's column, the JCAMP-DX YUNITS, the plot's axis and info, and the CSV
// reads back as the same coefficient.
TEST(FileWarnings, AnAbsorptionCoefficientKeepsItsUnitsThroughTheReduction) {
  const std::string dir = folder_with("units-kept", {"coefficient.jdx"});
  const std::string units = "(micromol/mol)-1m-1 (base 10)";
  const auto r = e2e::run_tool(dir, {"reduce", "-q", "in/coefficient.jdx", "-r", "2", "--csv", "--jcamp", "--plot",
                                     "-o", "out"},
                               "");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string csv = e2e::read_file(dir + "/out/coefficient.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "wavenumber_cm-1,absorption coefficient in " + units);
  EXPECT_NE(e2e::read_file(dir + "/out/coefficient.jdx").find("\n##YUNITS= " + units + "\n"), std::string::npos);
  EXPECT_NE(e2e::read_file(dir + "/out/coefficient.svg").find(">Absorption coefficient in " + units + "</text>"),
            std::string::npos);
  for (const char* file : {"in/coefficient.jdx", "out/coefficient.csv", "out/coefficient.jdx"}) {
    const auto info = e2e::run_tool(dir, {"info", file}, "");
    EXPECT_NE(info.out.find("  y unit:     " + units + " (absorbance-coefficient)\n"), std::string::npos)
        << file << "\n" << info.out;
    EXPECT_EQ(info.out.find("warning"), std::string::npos) << info.out;
  }
  const auto json = e2e::run_tool(dir, {"info", "--json", "in/coefficient.jdx"}, "");
  EXPECT_NE(json.out.find("\"y_unit\": \"absorbance-coefficient\", \"y_units\": \"" + units + "\""),
            std::string::npos)
      << json.out;
  fs::remove_all(dir);
}

TEST(FileWarnings, ParameterFileRunPrintsThemBelowTheInputBlock) {
  const std::string dir = folder_with("warn-batch", {"warned/lagging.jdx"});
  fs::rename(dir + "/in/lagging.jdx", dir + "/lagging.jdx");
  fs::create_directories(dir + "/out");
  e2e::write_file(dir + "/varnetto.dat", "1\nlagging.jdx\nout\n0\n0.5\n0.0\n0\n576\n579\n0\n");
  const auto r = e2e::run_tool(dir, {}, "");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The console writes DOS line ends.
  EXPECT_NE(r.out.find("wavenumber range:   576.1300 to   578.2990\r\nWarning: line abscissae disagree "
                       "with the points they start, from line 13 on, by up to 1 point; the abscissae are "
                       "taken from ##FIRSTX=, ##LASTX= and ##NPOINTS=\r\nfirst fftsz\r\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::is_regular_file(dir + "/out/lagging.bpd"));
  fs::remove_all(dir);
}

}  // namespace
