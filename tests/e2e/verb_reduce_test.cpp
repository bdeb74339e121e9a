// `ftsdegrade reduce`: the parameter-file job's reduction with its settings
// on the command line, run as a whole binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/binary_run.h"
#include "e2e/job_files.h"
#include "support/file_tree.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// A band whose abscissae are exact in binary: 2000 to 2100 cm-1.
e2e::Band exact_band() {
  e2e::Band b;
  b.first = 2000.0;
  b.spacing = 0.0625;
  b.npts = 1601;
  return b;
}

std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

struct Settings {
  const char* apod = "4";  // as the verb takes it
  int code = 4;            // as the parameter file takes it
  double res = 1.0;
  double shift = 0.0;
  double lo = 2010.0, hi = 2090.0;
  bool window = true;  // false: no --window, the input's range
  double scale = 0.0;  // 0: no scaling
  bool adjust = false;
  double first = 2000.0;  // the input's first wavenumber
};

std::string parameter_file(const Settings& s) {
  std::string p = "1\nin/a.spc\nout\n";
  p += (s.adjust ? "1\n" : "0\n") + number(s.res) + "\n" + number(s.shift) + "\n" + std::to_string(s.code) + "\n";
  p += s.window ? number(s.lo) + "\n" + number(s.hi) + "\n" : "2000\n2100\n";
  p += s.scale != 0.0 ? "1\n" + number(s.scale) + "\n1\n" : "0\n";
  return p;
}

std::vector<std::string> verb_args(const Settings& s) {
  std::vector<std::string> a{"reduce", "in/a.spc", "-r", number(s.res), "-a", s.apod, "--shift",
                             number(s.shift), "-o", "out", "--csv", "--batch-labels"};
  if (s.window) a.insert(a.end(), {"--window", number(s.lo) + ":" + number(s.hi)});
  if (s.scale != 0.0) a.insert(a.end(), {"--scale", number(s.scale)});
  if (s.adjust) a.push_back("--adjust");
  return a;
}

// The files a run leaves in `out`, dates masked.
Files outputs(const std::string& dir) { return testsupport::file_tree(dir + "/out", true); }

std::string job_folder(const std::string& tag, double first = 2000.0) {
  const std::string dir = e2e::make_temp_dir(tag);
  fs::create_directory(dir + "/in");
  e2e::Band band = exact_band();
  band.first = first;
  e2e::write_file(dir + "/in/a.spc", e2e::band_file(band));
  return dir;
}

TEST(ReduceVerb, WritesWhatTheParameterFileRunWritesForEverySetting) {
  std::vector<Settings> cases;
  const char* names[] = {"boxcar", "triangle", "hamming", "blackman-harris", "nb-weak", "norton-beer-medium", "6"};
  for (int code = 0; code <= 6; ++code) {
    Settings s;
    s.apod = names[code];
    s.code = code;
    cases.push_back(s);
  }
  Settings shifted;
  shifted.shift = 0.37;
  cases.push_back(shifted);
  Settings scaled;
  scaled.scale = 2.5;
  scaled.code = 5;
  scaled.apod = "nb-medium";
  cases.push_back(scaled);
  Settings adjusted;
  adjusted.adjust = true;
  adjusted.res = 0.7;
  cases.push_back(adjusted);
  Settings own_range;
  own_range.window = false;
  own_range.res = 2.0;
  own_range.shift = -0.2;
  cases.push_back(own_range);
  Settings off_round;  // batch labels above the values' own wavenumbers
  off_round.first = 2000.013;
  off_round.apod = "hamming";
  off_round.code = 2;
  cases.push_back(off_round);

  for (const Settings& s : cases) {
    SCOPED_TRACE(std::string("apodization ") + s.apod + " shift " + number(s.shift) + " scale " +
                 number(s.scale) + (s.adjust ? " adjusted" : "") + (s.window ? "" : " own range"));
    const std::string batch = job_folder("reduce-batch", s.first);
    fs::create_directory(batch + "/out");
    e2e::write_file(batch + "/varnetto.dat", parameter_file(s));
    const e2e::RunResult b = e2e::run_tool(batch, {"--csv"}, "");
    ASSERT_EQ(b.status, 0) << b.out << b.err;

    const std::string verb = job_folder("reduce-verb", s.first);
    const e2e::RunResult v = e2e::run_tool(verb, verb_args(s), "");
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(v.err, "");
    const Files expected = outputs(batch);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_TRUE(outputs(verb) == expected);
    if (s.first != 2000.0) {  // there the default labels differ
      std::vector<std::string> args = verb_args(s);
      args.erase(std::find(args.begin(), args.end(), "--batch-labels"));
      ASSERT_EQ(e2e::run_tool(verb, args, "").status, 0);
      EXPECT_FALSE(outputs(verb) == expected);
    }
    fs::remove_all(batch);
    fs::remove_all(verb);
  }
}

// The points of a CSV export, after its heading.
std::vector<std::pair<double, double>> csv_points(const std::string& text) {
  std::vector<std::pair<double, double>> points;
  std::size_t at = text.find('\n') + 1;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    const std::size_t comma = line.find(',');
    points.emplace_back(std::strtod(line.c_str(), nullptr), std::strtod(line.c_str() + comma + 1, nullptr));
    at = end + 1;
  }
  return points;
}

// The wavenumber of the highest point's parabola through its two neighbours.
double peak_of(const std::vector<std::pair<double, double>>& p) {
  std::size_t top = 1;
  for (std::size_t i = 1; i + 1 < p.size(); ++i)
    if (p[i].second > p[top].second) top = i;
  const double a = p[top - 1].second, b = p[top].second, c = p[top + 1].second;
  const double h = p[top].first - p[top - 1].first;
  return p[top].first + 0.5 * h * (a - c) / (a - 2.0 * b + c);
}

// A value of a JCAMP-DX record "##NAME=value".
double jcamp_value(const std::string& text, const std::string& name) {
  const std::size_t at = text.find("##" + name + "=");
  return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + name.size() + 3, nullptr);
}

// A broad line centred on an input point of a grid that starts off the round
// numbers, reduced at 1 cm-1: by default its peak lands on the line's
// wavenumber and the window selects on those wavenumbers; with the batch
// labels it lies above it. The SPC header and the JCAMP-DX export carry the
// CSV's first and last wavenumbers.
TEST(ReduceVerb, PutsALineWhereItIsAndEveryExportCarriesThoseWavenumbers) {
  e2e::Band band;
  band.first = 2000.013;
  const double centre = band.first + band.spacing * (band.npts / 2);
  const std::string dir = e2e::make_temp_dir("reduce-labels");
  fs::create_directory(dir + "/in");
  e2e::write_file(dir + "/in/a.spc", e2e::band_file(band));
  for (const char* apod : {"boxcar", "hamming", "nb-strong"}) {
    double batch_peak = 0.0;
    for (bool batch : {false, true}) {
      SCOPED_TRACE(std::string(apod) + (batch ? " batch labels" : " default labels"));
      std::vector<std::string> args{"reduce", "in/a.spc", "-r", "1", "-a", apod, "-w", "2020:2080",
                                    "-o", "out", "--csv", "--jcamp"};
      if (batch) args.push_back("--batch-labels");
      const e2e::RunResult r = e2e::run_tool(dir, args, "");
      ASSERT_EQ(r.status, 0) << r.err;
      const auto points = csv_points(e2e::read_file(dir + "/out/a.csv"));
      ASSERT_GT(points.size(), 100u);
      const double h = points[1].first - points[0].first;
      const double peak = peak_of(points);
      if (batch) {
        batch_peak = peak;
      } else {
        EXPECT_NEAR(peak, centre, 0.01 * h);
        EXPECT_GE(points.front().first, 2020.0);
        EXPECT_LT(points.front().first, 2020.0 + h);
        EXPECT_LE(points.back().first, 2080.0);
        EXPECT_GT(points.back().first, 2080.0 - h);
      }
      const std::string bpd = e2e::read_file(dir + "/out/a.bpd");
      ASSERT_GT(bpd.size(), 24u);
      float first = 0.0f, last = 0.0f;  // the old format's header floats
      std::memcpy(&first, bpd.data() + 8, 4);
      std::memcpy(&last, bpd.data() + 12, 4);
      EXPECT_EQ(first, static_cast<float>(points.front().first));
      EXPECT_EQ(last, static_cast<float>(points.back().first));
      const std::string jdx = e2e::read_file(dir + "/out/a.jdx");
      EXPECT_NEAR(jcamp_value(jdx, "FIRSTX"), points.front().first, 1e-6);
      EXPECT_NEAR(jcamp_value(jdx, "LASTX"), points.back().first, 1e-6);
      fs::remove_all(dir + "/out");
    }
    EXPECT_GT(std::fabs(batch_peak - centre), 0.02) << apod << ": " << batch_peak - centre;
  }
  fs::remove_all(dir);
}

// The instrument's further parameters: 0 in each gives the bytes without
// them; a field of view moves the band's peak down by about half its box,
// nu (1 - cos(FOV/2)) / 2, and a phase error or loss changes the values.
TEST(ReduceVerb, FieldOfViewPhaseAndLossChangeOnlyWhenGiven) {
  e2e::Band band;
  band.width = 0.05;
  const double centre = band.first + band.spacing * (band.npts / 2);
  const std::string dir = e2e::make_temp_dir("reduce-instrument");
  fs::create_directory(dir + "/in");
  e2e::write_file(dir + "/in/a.spc", e2e::band_file(band));
  auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> args{"reduce", "in/a.spc", "-r", "0.5", "-a", "nb-medium", "-o", "out", "--csv"};
    args.insert(args.end(), more.begin(), more.end());
    const e2e::RunResult r = e2e::run_tool(dir, args, "");
    EXPECT_EQ(r.status, 0) << r.err;
    const Files files = testsupport::file_tree(dir + "/out", true);
    fs::remove_all(dir + "/out");
    return files;
  };
  const Files plain = run({});
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_TRUE(run({"--fov", "0", "--phase", "0", "--modulation-loss", "0"}) == plain);
  EXPECT_FALSE(run({"--phase", "0.2"}) == plain);
  EXPECT_FALSE(run({"--modulation-loss", "0.3"}) == plain);
  const Files wide = run({"--fov", "80"});
  const double box = centre * (1.0 - std::cos(0.04));
  const double moved = peak_of(csv_points(wide.at("a.csv"))) - peak_of(csv_points(plain.at("a.csv")));
  EXPECT_NEAR(moved, -0.5 * box, 0.1 * box);
  fs::remove_all(dir);
}

TEST(ReduceVerb, PrintsOneLineNamingInputAndOutputAndMakesTheFolder) {
  const std::string dir = job_folder("reduce-line");
  const e2e::RunResult r = e2e::run_tool(dir, {"reduce", "-r", "1", "in/a.spc", "-o", "x/y/z", "--plot"}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "in/a.spc: 1601 points, 2000.0000 to 2100.0000 cm-1 -> 201 points, 2000.0000 to 2100.0000 cm-1: "
            "x/y/z/a.bpd, x/y/z/a.svg\n");
  EXPECT_TRUE(fs::is_regular_file(dir + "/x/y/z/a.bpd"));
  EXPECT_TRUE(fs::is_regular_file(dir + "/x/y/z/a.svg"));
  fs::remove_all(dir);
}

TEST(ReduceVerb, DefaultFolderIsTheCurrentOneAndQuietPrintsNothing) {
  const std::string dir = job_folder("reduce-quiet");
  const e2e::RunResult r = e2e::run_tool(dir, {"reduce", "-q", "-r", "1", "in/a.spc"}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::is_regular_file(dir + "/a.bpd"));
  fs::remove_all(dir);
}

// Good and failing files mixed: every good file is written, each failure is
// one line on standard error, and the status is 1.
TEST(ReduceVerb, GoesOnAfterFailingFilesAndEndsWithStatusOne) {
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    const std::string dir = job_folder("reduce-mixed");
    e2e::write_file(dir + "/in/b.spc", e2e::band_file(exact_band()));
    e2e::Band interferogram = exact_band();
    interferogram.ytype = 1;
    e2e::write_file(dir + "/in/t.spc", e2e::band_file(interferogram));
    e2e::write_file(dir + "/in/multi.spc", e2e::new_header(10, 2000.0, 2001.0, 0x04));
    e2e::write_file(dir + "/in/short.spc", e2e::band_file(exact_band()).substr(0, 100));
    const e2e::RunResult r = e2e::run_tool(
        dir, {"reduce", "-j", jobs, "-r", "1", "-o", "out", "in/t.spc", "in/a.spc", "in/missing.spc",
              "in/multi.spc", "in/short.spc", "in/b.spc"},
        "");
    EXPECT_EQ(r.status, 1);
    // The missing file first, before any work; then the others in order.
    EXPECT_EQ(r.err,
              "ftsdegrade: in/missing.spc: no such file\n"
              "ftsdegrade: in/t.spc: holds an interferogram, not absorbance\n"
              "ftsdegrade: in/multi.spc: this file format is not supported\n"
              "ftsdegrade: in/short.spc: cannot read in/short.spc: end of file encountered\n");
    EXPECT_NE(r.out.find("in/a.spc: "), std::string::npos);
    EXPECT_NE(r.out.find("in/b.spc: "), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
    const Files written = testsupport::file_tree(dir + "/out");
    EXPECT_EQ(written.size(), 2u);
    EXPECT_TRUE(written.count("a.bpd") && written.count("b.bpd"));
    fs::remove_all(dir);
  }
}

TEST(ReduceVerb, SeveralWorkersWriteAndPrintWhatOneDoes) {
  std::map<std::string, std::pair<std::string, Files>> runs;
  for (const char* jobs : {"1", "2", "4"}) {
    const std::string dir = job_folder("reduce-jobs");
    std::vector<std::string> args{"reduce", "-j", jobs, "-r", "0.5", "-a", "hamming", "-o", "out", "--jcamp"};
    for (int i = 0; i < 7; ++i) {
      e2e::Band band = exact_band();
      band.peak = 0.1 * (i + 1);
      const std::string name = "in/f" + std::to_string(i) + ".spc";
      e2e::write_file(dir + "/" + name, e2e::band_file(band));
      args.push_back(name);
    }
    const e2e::RunResult r = e2e::run_tool(dir, args, "");
    EXPECT_EQ(r.status, 0) << r.err;
    Files files = outputs(dir);
    for (auto& [name, bytes] : files)  // the JCAMP-DX header holds the date of writing
      if (name.ends_with(".jdx")) bytes = bytes.substr(bytes.find("##XYDATA"));
    runs[jobs] = {r.out, files};
    fs::remove_all(dir);
  }
  EXPECT_EQ(runs["1"].second.size(), 14u);
  EXPECT_EQ(std::count(runs["1"].first.begin(), runs["1"].first.end(), '\n'), 7);
  for (const char* jobs : {"2", "4"}) {
    EXPECT_EQ(runs[jobs].first, runs["1"].first) << "-j " << jobs;
    EXPECT_TRUE(runs[jobs].second == runs["1"].second) << "-j " << jobs;
  }
}

// A failing input named by an absolute path is reported like any other
// and the files after it are reduced, for one worker or several; the run
// is guarded by its own time limit (it once never ended).
TEST(ReduceVerb, FailingInputNamedByAnAbsolutePathIsReportedAndTheRunGoesOn) {
  const std::string dir = job_folder("reduce_absolute");
  fs::create_directory(dir + "/x");
  e2e::write_file(dir + "/x/one.csv", "1000,0.1\n");
  const std::string one = dir + "/x/one.csv";
  for (const std::vector<std::string>& inputs :
       {std::vector<std::string>{one}, std::vector<std::string>{one, "in/a.spc"},
        std::vector<std::string>{"x/one.csv", "in/a.spc"}}) {
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(inputs.size());
      SCOPED_TRACE(jobs);
      fs::remove_all(dir + "/out");
      std::vector<std::string> args{"reduce"};
      args.insert(args.end(), inputs.begin(), inputs.end());
      args.insert(args.end(), {"-r", "4", "-o", "out", "-j", jobs, "-q"});
      const e2e::RunResult r = e2e::run_tool_within(60, dir, args, "");
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 1);
      std::string expected;
      for (const std::string& input : inputs) {
        if (input.ends_with("one.csv")) {
          expected += "ftsdegrade: " + input + ": only 1 point; a spectrum needs at least 2 (line 1)\n";
        }
      }
      EXPECT_EQ(r.err, expected);
      EXPECT_EQ(fs::exists(dir + "/out/a.bpd"), inputs.back() == "in/a.spc");
    }
  }
  fs::remove_all(dir);
}

}  // namespace
