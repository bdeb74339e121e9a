// The identify command run as a user runs it, on tests/data/quantify as a
// library folder: the measured mixture of gas_a (0.6) and gas_b (1.3) must
// name exactly those two present, skip the folder's other files with their
// reasons and leave out the measured file itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "binary_run.h"

namespace fs = std::filesystem;

namespace {

fs::path library_folder(const char* tag) {
  const fs::path root = e2e::make_temp_dir(tag);
  fs::create_directories(root / "lib");
  for (const char* name : {"measured.csv", "gas_a.csv", "gas_b.csv", "gas_c.csv"})
    fs::copy_file(fs::path(FTSD_TEST_DATA) / "quantify" / name, root / "lib" / name);
  e2e::write_file((root / "lib" / "notes.txt").string(), "bought in 2019\n");
  e2e::write_file((root / "lib" / ".hidden.csv").string(), "not read\n");
  return root;
}

// The number after `key` in `text`.
double after(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return -1e300;
  return std::strtod(text.c_str() + at + key.size(), nullptr);
}

TEST(IdentifyCommand, NamesTheMixtureInALibraryFolder) {
  const fs::path root = library_folder("identify");
  const e2e::RunResult r = e2e::run_tool(
      root.string(), {"identify", "lib/measured.csv", "lib", "--plot", "--csv", "-o", "out"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("ftsdegrade: lib/notes.txt: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // that line alone
  EXPECT_EQ(r.err.find(".hidden"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Library:   3 references read, 1 skipped\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("lib/measured.csv  "), std::string::npos) << r.out;  // not a candidate
  EXPECT_NE(r.out.find("Identified: none\n"), std::string::npos) << r.out;
  EXPECT_NEAR(after(r.out, "Present:    lib/gas_b.csv "), 1.3, 0.02) << r.out;
  EXPECT_NEAR(after(r.out, ", lib/gas_a.csv "), 0.6, 0.01) << r.out;
  EXPECT_EQ(r.out.find("lib/gas_c.csv 0"), std::string::npos) << r.out;
  const std::string svg = e2e::read_file((root / "out" / "measured-identify.svg").string());
  for (const char* part : {"gas_a.csv", "gas_b.csv", "residual"})
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  const std::string csv = e2e::read_file((root / "out" / "measured-identify.csv").string());
  EXPECT_EQ(csv.rfind("wavenumber_cm-1,measured,fit,residual,share_1,share_2\n", 0), 0u);
}

TEST(IdentifyCommand, JsonNamesEveryFileAndASingleReferenceIsIdentified) {
  const fs::path root = library_folder("identify-json");
  // gas_b alone: reduced from the library's own reference by the tool.
  const e2e::RunResult made = e2e::run_tool(
      root.string(), {"reduce", "lib/gas_b.csv", "-r", "2", "-a", "hamming", "--csv", "-o", "made", "-q"}, "");
  ASSERT_EQ(made.status, 0) << made.err;
  const e2e::RunResult r = e2e::run_tool(
      root.string(), {"identify", "made/gas_b.csv", "lib/gas_a.csv", "lib", "--json", "--top", "2"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
  for (const char* part :
       {"\"identified\": {\"file\": \"lib/gas_b.csv\"", "\"present\": [{\"file\": \"lib/gas_b.csv\"",
        "\"skipped\": [{\"file\": \"lib/notes.txt\"", "\"instrument_reference\": \"lib/gas_b.csv\"",
        "\"apodization\": \"hamming\"", "\"explained\": true"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  // --top 2: two candidates written, though four were ranked (gas_a twice).
  const std::size_t from = r.out.find("\"candidates\": [");
  const std::size_t to = r.out.find("]", from);
  ASSERT_NE(from, std::string::npos);
  std::size_t files = 0;
  for (std::size_t at = r.out.find("\"file\"", from); at < to; at = r.out.find("\"file\"", at + 1)) ++files;
  EXPECT_EQ(files, 2u) << r.out.substr(from, to - from);
}

TEST(IdentifyCommand, ARunFromTheCacheSaysWhatAFreshRunSays) {
  const fs::path root = library_folder("identify-cache");
  const std::vector<std::string> args = {"identify", "lib/measured.csv", "lib", "--json"};
  const e2e::RunResult fresh = e2e::run_tool(root.string(), {"identify", "lib/measured.csv", "lib", "--json", "--no-cache"}, "");
  const e2e::RunResult first = e2e::run_tool(root.string(), args, "");
  const e2e::RunResult cached = e2e::run_tool(root.string(), args, "");
  ASSERT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_EQ(first.out, fresh.out);
  EXPECT_EQ(cached.out, fresh.out);
  EXPECT_EQ(cached.err, fresh.err);  // the skipped file's reason, kept or not
}

TEST(IdentifyCommand, RefusesWhatItCannotSearch) {
  const fs::path root = library_folder("identify-bad");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"identify", "lib/measured.csv"}, 2, "needs a measured spectrum and at least one library"},
      {{"identify", "lib/measured.csv", "lib", "--top", "0"}, 2, "--top"},
      {{"identify", "lib/measured.csv", "lib/notes.txt"}, 1, "no reference in the library could be read"},
      {{"identify", "nothing.csv", "lib"}, 1, "nothing.csv"},
  };
  for (const Case& c : cases) {
    const e2e::RunResult r = e2e::run_tool(root.string(), c.args, "");
    EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
