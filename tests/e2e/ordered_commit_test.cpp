// Runs with several workers print and write exactly what the one-worker run
// does: files are committed in list order, and the first failing file ends
// the run as it always has.
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/binary_run.h"
#include "e2e/job_files.h"
#include "support/file_tree.h"

namespace fs = std::filesystem;

namespace {

struct Job {
  std::vector<std::string> names;
  std::map<std::string, std::string> files;  // relative path -> bytes
  std::string stdin_bytes;
  std::vector<std::string> args;
  std::vector<std::string> folders;  // made before the run
  std::map<std::string, std::string> links;  // symbolic link -> what it names
};

struct Outcome {
  e2e::RunResult run;
  std::map<std::string, std::string> files;
};

Outcome run_job(const Job& job, const std::string& jobs, int rounds = 1) {
  const std::string dir = e2e::make_temp_dir("ordered" + jobs);
  fs::create_directory(dir + "/out");
  fs::create_directory(dir + "/sub");
  for (const std::string& folder : job.folders) fs::create_directories(dir + "/" + folder);
  for (const auto& [link, target] : job.links) fs::create_symlink(target, dir + "/" + link);
  e2e::write_file(dir + "/varnetto.dat", e2e::parameters(job.names));
  Outcome o;
  for (int r = 0; r < rounds; ++r) {
    for (const auto& [name, bytes] : job.files) e2e::write_file(dir + "/" + name, bytes);
    std::vector<std::string> args{"-j", jobs};
    args.insert(args.end(), job.args.begin(), job.args.end());
    o.run = e2e::run_tool(dir, args, job.stdin_bytes);
  }
  o.files = testsupport::file_tree(dir, true);
  fs::remove_all(dir);
  return o;
}

void expect_same_as_one_worker(const Job& job, int rounds = 1) {
  const Outcome one = run_job(job, "1", rounds);
  for (const char* jobs : {"2", "4"}) {
    const Outcome many = run_job(job, jobs, rounds);
    EXPECT_EQ(many.run.out, one.run.out) << "-j " << jobs;
    EXPECT_EQ(many.run.err, one.run.err) << "-j " << jobs;
    EXPECT_EQ(many.run.status, one.run.status) << "-j " << jobs;
    EXPECT_EQ(many.files, one.files) << "-j " << jobs;
  }
}

e2e::Bytes good(double peak) {
  e2e::Band band;
  band.peak = peak;
  return e2e::band_file(band);
}

// Six good files, a.spc to f.spc, each of its own absorbance.
Job six_files() {
  Job job;
  job.names = {"a.spc", "b.spc", "c.spc", "d.spc", "e.spc", "f.spc"};
  for (int i = 0; i < 6; ++i) job.files[job.names[static_cast<std::size_t>(i)]] = good(0.2 + 0.1 * i);
  return job;
}

// The third of six files fails in its own way.
struct ThirdFails {
  const char* what;
  e2e::Bytes third;
  std::string stdin_bytes;
};

TEST(OrderedCommit, ThirdOfSixFailingEndsTheRunAsWithOneWorker) {
  e2e::Band over;  // absorbance so high that the reduced transmittance rings below zero
  over.peak = 400.0;
  over.exp = 12;
  e2e::Band fine;  // a spacing so fine that the forward transform exceeds the capacity
  fine.first = 2040.0;
  fine.spacing = 0.0004;
  fine.npts = 50001;
  const std::vector<ThirdFails> cases = {
      {"reader refusal", e2e::new_header(10, 2000.0, 2001.0, 0x02), "\n"},
      {"transmittance at or below zero", e2e::band_file(over), ""},
      {"capacity error", e2e::band_file(fine), "\n"},
  };
  for (const ThirdFails& c : cases) {
    SCOPED_TRACE(c.what);
    Job job = six_files();
    job.files["c.spc"] = c.third;
    job.stdin_bytes = c.stdin_bytes;
    const Outcome one = run_job(job, "1");
    EXPECT_EQ(one.run.status, 1);
    EXPECT_TRUE(one.files.count("out/b.bpd"));
    EXPECT_FALSE(one.files.count("out/d.bpd"));
    expect_same_as_one_worker(job);
  }
}

// An input that is an earlier file's output, through another name (a
// symbolic link), is read after that output is written: with the older
// output present (another spectrum), and with none yet.
TEST(OrderedCommit, InputThatIsAnEarlierOutputUnderAnotherNameIsReadAfterItIsWritten) {
  // A link made here to a file not yet written is not resolved the same way
  // by an emulated Windows system, which has no such links of its own.
  if (const char* launcher = std::getenv("FTSD_LAUNCHER"); launcher && *launcher) {
    GTEST_SKIP() << "the tool runs through " << launcher;
  }
  for (const bool older : {true, false}) {
    SCOPED_TRACE(older ? "older output present" : "no output yet");
    Job job;
    job.names = {"a.spc", "b.spc", "alias.spc", "c.spc"};
    job.files = {{"a.spc", good(0.4)}, {"b.spc", good(0.3)}, {"c.spc", good(0.2)}};
    if (older) job.files["out/a.bpd"] = good(0.9);
    job.links = {{"alias.spc", "out/a.bpd"}};
    const Outcome one = run_job(job, "1");
    ASSERT_EQ(one.run.status, 0) << one.run.out << one.run.err;
    expect_same_as_one_worker(job);
  }
}

TEST(OrderedCommit, TwoInputsWithOneOutputNameAreWrittenInListOrder) {
  Job job;
  job.names = {"x.spc", "sub/x.spc", "y.spc"};
  job.files = {{"x.spc", good(0.5)}, {"sub/x.spc", good(0.9)}, {"y.spc", good(0.3)}};
  expect_same_as_one_worker(job);
}

// The output that two inputs write, read through a link after both: the
// first one's commit replaces the file the second will replace, and the
// link must still wait for the second (which the workers compute at once).
TEST(OrderedCommit, InputThatTwoEarlierFilesWriteIsReadAfterTheSecond) {
  if (const char* launcher = std::getenv("FTSD_LAUNCHER"); launcher && *launcher) {
    GTEST_SKIP() << "the tool runs through " << launcher;
  }
  for (const bool older : {true, false}) {
    SCOPED_TRACE(older ? "older output present" : "no output yet");
    Job job;
    job.names = {"x.spc", "sub/x.spc", "alias.spc", "y.spc"};
    job.files = {{"x.spc", good(0.5)}, {"sub/x.spc", good(0.9)}, {"y.spc", good(0.3)}};
    if (older) job.files["out/x.bpd"] = good(0.7);
    job.links = {{"alias.spc", "out/x.bpd"}};
    const Outcome one = run_job(job, "1");
    ASSERT_EQ(one.run.status, 0) << one.run.out << one.run.err;
    expect_same_as_one_worker(job);
  }
}

TEST(OrderedCommit, BlankNameAfterAFailingFileIsNeverAskedFor) {
  Job job;
  job.names = {"a.spc", "b.spc", "missing.spc", "", "e.spc"};
  job.files = {{"a.spc", good(0.4)}, {"b.spc", good(0.3)}, {"e.spc", good(0.2)}};
  const Outcome many = run_job(job, "4");
  EXPECT_EQ(many.run.status, 1);
  EXPECT_EQ(many.run.out.find("File name missing"), std::string::npos) << many.run.out;
  expect_same_as_one_worker(job);
}

TEST(OrderedCommit, BlankNameTakesTheArgumentOrThePromptInOrder) {
  Job job;
  job.names = {"a.spc", "", "b.spc", ""};
  job.files = {{"a.spc", good(0.4)}, {"b.spc", good(0.3)}, {"c.spc", good(0.2)}};
  job.args = {"c.spc"};
  job.stdin_bytes = "a.spc\n";
  const Outcome one = run_job(job, "1");
  EXPECT_EQ(one.run.status, 0) << one.run.out << one.run.err;
  EXPECT_NE(one.run.out.find("UNIT 10? "), std::string::npos);
  expect_same_as_one_worker(job);
}

}  // namespace

// Exports are written by the workers and put in place at commit with their
// .bpd, all or none: an export that cannot be written (its name is a
// folder) ends the run with nothing of that file put in place, as with one
// worker.
TEST(OrderedCommit, ExportsArePutInPlaceInListOrder) {
  Job job = six_files();
  job.args = {"--csv", "--jcamp", "--plot"};
  const Outcome whole = run_job(job, "1");
  ASSERT_EQ(whole.run.status, 0) << whole.run.out << whole.run.err;
  EXPECT_TRUE(whole.files.count("out/f.jdx"));
  expect_same_as_one_worker(job);

  job.folders = {"out/d.jdx"};
  const Outcome one = run_job(job, "1");
  EXPECT_EQ(one.run.status, 1);
  EXPECT_TRUE(one.files.count("out/c.svg"));
  EXPECT_FALSE(one.files.count("out/d.bpd"));
  EXPECT_FALSE(one.files.count("out/d.csv"));
  EXPECT_FALSE(one.files.count("out/d.svg"));
  EXPECT_FALSE(one.files.count("out/e.bpd"));
  expect_same_as_one_worker(job);
}

// A file that is an earlier file's export (here through a link) is read
// after that export is written: the export replaces a spectrum of the same
// name, so reading it too early would reduce the old spectrum instead of
// the new text.
TEST(OrderedCommit, InputThatIsAnEarlierExportIsReadAfterThatExportIsWritten) {
  Job job;
  job.names = {"a.spc", "b.spc", "a_export.csv", "c.spc"};
  job.files = {{"a.spc", good(0.4)}, {"b.spc", good(0.3)}, {"c.spc", good(0.2)}, {"out/a.csv", good(0.6)}};
  job.links = {{"a_export.csv", "out/a.csv"}};
  job.args = {"--csv"};
  job.stdin_bytes = "\n";
  const Outcome one = run_job(job, "1");
  // The third input is a's CSV export, read as a text spectrum: the SPC
  // bytes the job put there beforehand would stop the run as not supported.
  EXPECT_EQ(one.run.status, 0) << one.run.out << one.run.err;
  EXPECT_NE(one.run.out.find("Input file: a_export.csv"), std::string::npos) << one.run.out;
  EXPECT_TRUE(one.files.count("out/c.bpd"));
  expect_same_as_one_worker(job);
}
