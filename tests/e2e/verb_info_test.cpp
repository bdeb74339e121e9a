// `ftsdegrade info`: one block (or JSON object) per file, nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/binary_run.h"
#include "e2e/job_files.h"
#include "support/file_tree.h"

namespace fs = std::filesystem;

namespace {

std::string info_folder() {
  const std::string dir = e2e::make_temp_dir("verb-info");
  e2e::Band band;
  band.first = 2000.0;
  band.spacing = 0.0625;
  band.npts = 1601;
  std::string good = e2e::band_file(band);
  good.replace(88, 9, "CO band \"");
  e2e::write_file(dir + "/good.spc", good);
  e2e::write_file(dir + "/multi.spc", e2e::new_header(10, 2000.0, 2001.0, 0x04));
  band.ytype = 128;
  e2e::write_file(dir + "/trans.spc", e2e::band_file(band));
  return dir;
}

TEST(InfoVerb, ShowsTheHeaderAndWhyAFileIsRefused) {
  const std::string dir = info_folder();
  const auto before = testsupport::file_tree(dir);
  const e2e::RunResult r = e2e::run_tool(dir, {"info", "good.spc", "nothere.spc", "multi.spc", "trans.spc"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ftsdegrade: nothere.spc: no such file\n");
  const std::string good =
      "good.spc\n"
      "  format:     SPC, new format, least significant byte first\n"
      "  title:      CO band \"\n"
      "  points:     1601\n"
      "  abscissa:   2000 to 2100, spacing 0.0625\n"
      "  x unit:     cm-1\n"
      "  y unit:     absorbance\n"
      "  version:    0x4B\n"
      "  flags:      0x00\n"
      "  exponent:   2\n"
      "  y-type:     2\n"
      "  sub-files:  0\n"
      "  read:       yes\n";
  EXPECT_EQ(r.out.substr(0, good.size()), good);
  EXPECT_NE(r.out.find("\nmulti.spc\n"), std::string::npos);
  EXPECT_NE(r.out.find("  flags:      0x04\n"), std::string::npos);
  EXPECT_NE(r.out.find("  read:       no: this file format is not supported\n"), std::string::npos);
  // A transmittance file is read as it is.
  const std::string trans = r.out.substr(std::min(r.out.size(), r.out.find("trans.spc\n")));
  EXPECT_NE(trans.find("  y unit:     transmittance\n"), std::string::npos) << r.out;
  EXPECT_NE(trans.find("  read:       yes\n"), std::string::npos) << r.out;
  EXPECT_TRUE(testsupport::file_tree(dir) == before);
  fs::remove_all(dir);
}

// Python's json module reads each line, and the values are the header's.
TEST(InfoVerb, JsonLinesReadByPython) {
  const std::string dir = info_folder();
  const e2e::RunResult r = e2e::run_tool(dir, {"info", "--json", "good.spc", "multi.spc", "trans.spc"}, "");
  ASSERT_EQ(r.status, 1) << r.err;  // multi.spc would be refused
  e2e::write_file(dir + ".jsonl", r.out);
  e2e::write_file(dir + ".py",
                  "import json, sys\n"
                  "rows = [json.loads(line) for line in open(sys.argv[1])]\n"
                  "assert [r['file'] for r in rows] == ['good.spc', 'multi.spc', 'trans.spc'], rows\n"
                  "g = rows[0]\n"
                  "assert g['title'] == 'CO band \"' and g['points'] == 1601, g\n"
                  "assert g['first'] == 2000.0 and g['last'] == 2100.0 and g['spacing'] == 0.0625, g\n"
                  "assert g['x_unit'] == 'cm-1' and g['y_unit'] == 'absorbance' and g['readable'] is True, g\n"
                  "assert rows[1]['readable'] is False and rows[1]['flags'] == 4, rows[1]\n"
                  "assert rows[2]['readable'] is True and rows[2]['warnings'] == [], rows[2]\n"
                  "print('ok')\n");
  const std::string command = std::string(FTSD_PYTHON) + " " + dir + ".py " + dir + ".jsonl > " + dir + ".out 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << e2e::read_file(dir + ".out") << r.out;
  for (const char* ext : {".jsonl", ".py", ".out"}) fs::remove(dir + ext);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// A compound JCAMP-DX file: each block listed, the spectrum it holds shown.
TEST(InfoVerb, ListsTheBlocksOfAJcampFile) {
  const std::string dir = e2e::make_temp_dir("verb-info-jcamp");
  const std::string link = std::string(FTSD_TEST_DATA) + "/readers/link.jdx";
  const e2e::RunResult r = e2e::run_tool(dir, {"info", link}, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, link + "\n"
                   "  format:     JCAMP-DX\n"
                   "  title:      the spectrum\n"
                   "  points:     10\n"
                   "  abscissa:   1000 to 1009, spacing 1\n"
                   "  x unit:     cm-1\n"
                   "  y unit:     absorbance\n"
                   "  block:      line 1: compound file (LINK)\n"
                   "  block:      line 5: peak table first (INFRARED PEAK TABLE), inside a link block\n"
                   "  block:      line 15: the spectrum (INFRARED SPECTRUM), inside a link block\n"
                   "  read:       yes\n");
  EXPECT_TRUE(testsupport::file_tree(dir).empty());
  fs::remove_all(dir);
}

}  // namespace
