// The match command run as a user runs it: the shipped example's carbon
// monoxide band against a "measured" spectrum made from it at 2 cm-1 with
// the medium Norton-Beer window, shifted by 0.15 cm-1, scaled by 0.8, lifted
// by 0.01 and with noise (tests/data/match/measured.csv). The console text
// is the recorded one, and the job the command writes makes the matched
// reference again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "binary_run.h"
#include "support/file_tree.h"

namespace fs = std::filesystem;

namespace {

fs::path prepared(const char* tag) {
  const fs::path root = e2e::make_temp_dir(tag);
  const std::string generate =
      std::string(FTSD_MAKE_EXAMPLE) + " '" + root.string() + "' > /dev/null";
  EXPECT_EQ(std::system(generate.c_str()), 0);
  fs::copy_file(fs::path(FTSD_TEST_DATA) / "match" / "measured.csv", root / "measured.csv");
  return root;
}

TEST(MatchCommand, PrintsTheRecordedTableAndItsJobMakesTheMatchedReferenceAgain) {
  const fs::path root = prepared("match");
  const e2e::RunResult r = e2e::run_tool(
      root.string(), {"match", "co_band.spc", "measured.csv", "-o", "result", "--plot", "--csv"},
      "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string out = r.out;
  if (const char* launcher = std::getenv("FTSD_LAUNCHER"); launcher && *launcher) {
    // A Windows build names the files it wrote with its own separator.
    for (std::size_t at; (at = out.find("result\\")) != std::string::npos;) out[at + 6] = '/';
  }
  EXPECT_EQ(out, e2e::read_file(std::string(FTSD_TEST_DATA) + "/match/expected_stdout.txt"));
  for (const char* name :
       {"co_band.bpd", "varnetto.dat", "co_band-match.svg", "co_band-match.csv"}) {
    EXPECT_TRUE(fs::exists(root / "result" / name)) << name;
  }
  const std::string matched = e2e::read_file((root / "result" / "co_band.bpd").string());

  // The written job, run as any job is, from its folder.
  const e2e::RunResult job = e2e::run_tool((root / "result").string(), {}, "");
  EXPECT_EQ(job.status, 0) << job.err;
  const std::string again = e2e::read_file((root / "result" / "co_band.bpd").string());
  ASSERT_EQ(again.size(), matched.size());
  ASSERT_GT(matched.size(), 256u);
  EXPECT_EQ(again.substr(24), matched.substr(24));  // the date and time of writing aside
  fs::remove_all(root);
}

TEST(MatchCommand, RefusesWhatItCannotMatchWithStatusOneAndAWrongCommandLineWithTwo) {
  const fs::path root = prepared("match-bad");
  e2e::write_file((root / "flat.csv").string(),
                  "wavenumber,absorbance\n2100,0.1\n2101,0.1\n2102,0.1\n");
  std::string spike = e2e::read_file((root / "measured.csv").string());
  // One point's absorbance replaced by 1e300, its wavenumber kept.
  const std::size_t line = spike.find('\n', spike.size() / 2) + 1;
  const std::size_t comma = spike.find(',', line);
  const std::size_t end = spike.find('\n', comma);
  spike.replace(comma + 1, end - comma - 1, "1e300");
  e2e::write_file((root / "spike.csv").string(), spike);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* words;
  };
  const Case cases[] = {
      {{"match", "co_band.spc", "bend_band.spc"}, 1, "do not overlap"},
      {{"match", "co_band.spc", "measured.csv", "--resolution", "0.1:0.5"},
       1,
       "coarser than the resolutions searched"},
      {{"match", "co_band.spc", "measured.csv", "--apodization", "gaussian"},
       2,
       "option '--apodization': unknown apodization 'gaussian'"},
      {{"match", "co_band.spc", "measured.csv", "--apodization", "7"},
       2,
       "option '--apodization': unknown apodization '7'"},
      {{"match", "co_band.spc", "measured.csv", "--max-shift", "0"}, 2, "option '--max-shift': '0' is not greater than zero"},
      {{"match", "co_band.spc", "measured.csv", "--stretch", "0.01:0.2"}, 2, "option '--stretch': '0.01:0.2' must lie in -0.1 to 0.1"},
      {{"match", "co_band.spc", "measured.csv", "--baseline-degree", "4"},
       2,
       "option '--baseline-degree': '4' is not 0, 1, 2 or 3"},
      {{"match", "co_band.spc"}, 2, "needs a reference and a measured spectrum"},
      {{"match", "co_band.spc", "measured.csv", "--window", "2100:2100"},
       2,
       "option '--window': '2100:2100' is empty: its ends must differ"},
      {{"match", "co_band.spc", "measured.csv", "--window", "5000:6000"},
       1,
       "The window 5000 to 6000 cm-1 lies outside both spectra, the measured spectrum (2000.01 to "
       "2249.89 cm-1) and the reference (1950 to 2349.97 cm-1): nothing to fit"},
      {{"match", "co_band.spc", "measured.csv", "--window", "2300:2340"},
       1,
       "The window 2300 to 2340 cm-1 lies outside the measured spectrum (2000.01 to 2249.89 cm-1): "
       "nothing to fit"},
      {{"match", "co_band.spc", "missing.csv"}, 1, "missing.csv"},
      {{"match", "co_band.spc", "measured.csv", "--resolution", "1:1e308"}, 2, "must lie in 1e-06 to 1e+06 cm-1"},
      {{"match", "co_band.spc", "spike.csv"}, 1, "1e+300, lies beyond"},
  };
  for (const Case& c : cases) {
    const e2e::RunResult r = e2e::run_tool(root.string(), c.args, "");
    EXPECT_EQ(r.status, c.status) << c.words;
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.words;
  }
  EXPECT_FALSE(fs::exists(root / "match"));  // the default folder of the results
  fs::remove_all(root);
}

// The disk fills at one of match's files, an older set present: the table
// is printed with the reason, the status is 1 and the older set stays
// whole, without any new file.
TEST(MatchCommand, FullDiskAtAnyOfItsFilesLeavesTheOlderSetWhole) {
  if (e2e::fault_binary().empty()) GTEST_SKIP() << "no tool with fault injection";
  const fs::path root = prepared("match-full");
  const std::vector<std::string> args = {"match", "co_band.spc", "measured.csv", "-o", "result", "--plot", "--csv"};
  std::vector<std::string> older_args = args;
  older_args.insert(older_args.end(), {"--apodization", "hamming"});
  ASSERT_EQ(e2e::run_tool(root.string(), older_args, "").status, 0);
  const auto older = testsupport::file_tree(root / "result");
  ASSERT_EQ(older.size(), 4u);
  const std::string table = e2e::read_file(std::string(FTSD_TEST_DATA) + "/match/expected_stdout.txt");
  const std::string table_only = table.substr(0, table.find("Wrote "));
  for (const char* file : {"co_band.bpd", "varnetto.dat", "co_band-match.csv", "co_band-match.svg"}) {
    SCOPED_TRACE(file);
    const e2e::RunResult r = e2e::run_tool_failing(std::string("disk_full:/") + file, root.string(), args, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ftsdegrade match: cannot write result/" + std::string(file) + ": disk full\n");
    EXPECT_EQ(r.out, table_only);
    EXPECT_EQ(testsupport::file_tree(root / "result"), older);
  }
  // Nothing is left of a first run that fails: not even its folder.
  const e2e::RunResult fresh = e2e::run_tool_failing("disk_full:.svg", root.string(),
                                                     {"match", "co_band.spc", "measured.csv", "-o", "fresh", "--plot"}, "");
  EXPECT_EQ(fresh.status, 1);
  EXPECT_FALSE(fs::exists(root / "fresh"));
  fs::remove_all(root);
}

// The job names the reference in 50 characters: a reference whose path
// from the output folder is longer (a library folder far away) is copied
// beside the job under a name it holds, and the output says so. The table
// is printed, and the job written runs on its own to the matched reference.
TEST(MatchCommand, CopiesAReferenceTheJobCouldNotNameBesideIt) {
  const fs::path root = prepared("match-far");
  const std::string far = "a_library_folder_far_enough/from_the_output_folder/past_fifty_characters";
  fs::create_directories(root / far);
  const std::string long_stem(60, 'r');
  struct Case {
    std::string reference;  // as given, from root
    std::string copy;       // the copy's name in the output folder
  };
  const Case cases[] = {
      {far + "/co_band.spc", "co_band.spc"},
      // A name longer than the job holds is cut; a copy named .bpd would be
      // the job's own output, so it is read as SPC by another extension.
      {far + "/" + long_stem + ".bpd", std::string(46, 'r') + ".spc"},
  };
  const std::string table = e2e::read_file(std::string(FTSD_TEST_DATA) + "/match/expected_stdout.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    fs::copy_file(root / "co_band.spc", root / c.reference, fs::copy_options::overwrite_existing);
    const e2e::RunResult r =
        e2e::run_tool(root.string(), {"match", c.reference, "measured.csv", "-o", "result"}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The table is the one of the reference beside the measured spectrum.
    const std::string rows = table.substr(table.find("\napodization"), table.find("\nVerdict") - table.find("\napodization"));
    EXPECT_NE(r.out.find(rows), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Copied " + c.reference + " to result/" + c.copy +
                         ", which the job names: its path from result is longer than the 50 characters a "
                         "job's file name holds\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(e2e::read_file((root / "result" / c.copy).string()), e2e::read_file((root / "co_band.spc").string()));
    const std::string output = fs::path(c.copy).stem().string() + ".bpd";
    const std::string matched = e2e::read_file((root / "result" / output).string());
    fs::remove(root / "result" / output);
    const e2e::RunResult job = e2e::run_tool(root.string(), {"-C", "result"}, "");
    ASSERT_EQ(job.status, 0) << job.out << job.err;
    const std::string again = e2e::read_file((root / "result" / output).string());
    ASSERT_EQ(again.size(), matched.size());
    // The same points; only the date of writing differs.
    EXPECT_EQ(again.substr(0, 18) + again.substr(24), matched.substr(0, 18) + matched.substr(24));
    fs::remove_all(root / "result");
  }
  fs::remove_all(root);
}

// The recorded measured spectrum with `added(x)` on each point.
template <class Added>
std::string with_added(const std::string& csv, Added added) {
  std::string out = csv.substr(0, csv.find('\n') + 1);
  for (std::size_t line = out.size(); line < csv.size();) {
    const std::size_t end = std::min(csv.find('\n', line), csv.size());
    const std::size_t comma = csv.find(',', line);
    const double x = std::stod(csv.substr(line, comma - line));
    const double y = std::stod(csv.substr(comma + 1, end - comma - 1));
    char text[64];
    std::snprintf(text, sizeof text, "%.17g,%.17g\n", x, y + added(x));
    out += text;
    line = end + 1;
  }
  return out;
}

TEST(MatchCommand, AVerdictShortOfFullSaysHowFarTheReferenceExplainsAndWhatRemains) {
  const fs::path root = prepared("match-grade");
  const std::string measured = e2e::read_file((root / "measured.csv").string());
  // The measured peak is 0.074 absorbance.
  e2e::write_file((root / "step.csv").string(),
                  with_added(measured, [](double x) { return x > 2180.0 ? 0.02 : 0.0; }));
  e2e::write_file((root / "band.csv").string(), with_added(measured, [](double x) {
                    return 0.01 * std::exp(-(x - 2060.0) * (x - 2060.0) / 36.0);
                  }));
  struct Case {
    const char* measured;
    const char* grade;               // the JSON's
    std::vector<std::string> words;  // in this order
  };
  const Case cases[] = {
      {"step.csv",
       "partial",
       {"Verdict: a partial match. The reference explains 9", "(R^2 0.85 to 0.95): likely the substance",
        "the residual holds a step of +0.01", "absorbance at 2180 cm-1", "fit each side with --window.\n",
        "Apodization: norton-beer-medium fitted"}},
      {"band.csv",
       "close",
       {"Verdict: a close match. The reference explains 98", "(R^2 0.95 to 0.99)",
        "the residual lies mostly", "between 2043 and 2066 cm-1",
        "Apodization: norton-beer-medium fitted"}},
      {"measured.csv", "full", {"\nVerdict: norton-beer-medium fitted (only this window was tried).\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measured);
    const e2e::RunResult r = e2e::run_tool(
        root.string(), {"match", "co_band.spc", c.measured, "-a", "nb-medium", "-o", "result"}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t at = 0;
    for (const std::string& w : c.words) {
      at = r.out.find(w, at);
      ASSERT_NE(at, std::string::npos) << w << "\n" << r.out;
    }
    const e2e::RunResult json = e2e::run_tool(
        root.string(), {"match", "co_band.spc", c.measured, "-a", "nb-medium", "-o", "result", "--json"}, "");
    EXPECT_NE(json.out.find(std::string("\"grade\": \"") + c.grade + "\""), std::string::npos) << json.out;
  }
  fs::remove_all(root);
}

// A JCAMP-DX file of two infrared spectra, the recorded measurement the
// second: --block 2 reads it, and the fit is the one of the measurement
// alone; the reference's block is its own option.
TEST(MatchCommand, BlockChoosesTheSpectrumOfAFileOfSeveral) {
  const fs::path root = prepared("match-block");
  const std::string csv = e2e::read_file((root / "measured.csv").string());
  std::string points;
  for (std::size_t line = csv.find('\n') + 1; line < csv.size();) {
    const std::size_t end = std::min(csv.find('\n', line), csv.size());
    const std::size_t comma = csv.find(',', line);
    points += csv.substr(line, comma + 1 - line) + " " + csv.substr(comma + 1, end - comma - 1) + "\n";
    line = end + 1;
  }
  const auto block = [](const std::string& title, const std::string& xy) {
    return "##TITLE= " + title +
           "\n##JCAMP-DX= 5.01\n##DATA TYPE= INFRARED SPECTRUM\n##XUNITS= 1/CM\n##YUNITS= ABSORBANCE\n"
           "##XYPOINTS= (XY..XY)\n" + xy + "##END=\n";
  };
  e2e::write_file((root / "two.jdx").string(), "##TITLE= two\n##JCAMP-DX= 5.01\n##DATA TYPE= LINK\n##BLOCKS= 2\n" +
                                                  block("elsewhere", "1000, 0.1\n1001, 0.2\n1002, 0.1\n") +
                                                  block("measured", points) + "##END=\n");
  const auto best = [](const std::string& out) { return out.substr(out.find("\nBest: "), out.find("\nVerdict") - out.find("\nBest: ")); };
  const e2e::RunResult alone =
      e2e::run_tool(root.string(), {"match", "co_band.spc", "measured.csv", "-a", "nb-medium", "-o", "a"}, "");
  ASSERT_EQ(alone.status, 0) << alone.err;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // contained in standard error
  };
  const Case cases[] = {
      {{"match", "co_band.spc", "two.jdx", "--block", "2"}, 0, "the 2nd (line 15, measured) is read"},
      {{"match", "co_band.spc", "two.jdx"}, 1, "do not overlap"},
      {{"match", "co_band.spc", "two.jdx", "--block", "2", "--reference-block", "2"}, 1,
       "co_band.spc: spectrum 2 asked for, but SPC files hold one"},
      {{"match", "co_band.spc", "two.jdx", "--block", "3"}, 1, "spectrum 3 asked for"},
      {{"match", "co_band.spc", "two.jdx", "--block", "0"}, 2, "--block"},
      {{"quantify", "two.jdx", "co_band.spc", "--block", "2"}, 0, "the 2nd (line 15, measured) is read"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    for (const char* a : {"-a", "nb-medium", "-o", "b"}) args.push_back(a);
    SCOPED_TRACE(args[0] + " " + args[2] + (args.size() > 8 ? " " + args[3] + " " + args[4] : ""));
    const e2e::RunResult r = e2e::run_tool(root.string(), args, "");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.status == 0 && args[0] == "match") {
      EXPECT_EQ(best(r.out), best(alone.out));
    }
  }
  fs::remove_all(root);
}

}  // namespace
