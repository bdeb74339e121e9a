// What the verbs say about files they cannot use: each cause in its own
// words, bounded in length, with the file's control characters escaped,
// and JSON in UTF-8.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "e2e/binary_run.h"
#include "e2e/job_files.h"

namespace fs = std::filesystem;

namespace {

// Two columns of text: `n` points from 1000 cm-1, `spacing` apart.
std::string text_points(int n, double spacing = 1.0) {
  std::string t;
  for (int i = 0; i < n; ++i)
    t += std::to_string(1000.0 + i * spacing) + " " + std::to_string(0.2 + 0.3 * std::sin(i / 9.0)) + "\n";
  return t;
}

// An SPC file of 32-bit float absorbances with NaN at points 18 and 41.
std::string spc_with_nan() {
  const std::int32_t n = 200;
  std::string b = e2e::new_header(n, 1000.0, 1000.0 + 0.5 * (n - 1), 0, static_cast<char>(0x80), 2);
  for (std::int32_t i = 0; i < n; ++i) {
    const float v = i == 17 || i == 40 ? std::numeric_limits<float>::quiet_NaN() : 0.1f;
    std::string four(4, '\0');
    e2e::put_le(four, 0, std::bit_cast<std::uint32_t>(v), 4);
    b += four;
  }
  return b;
}

// A JCAMP-DX link block holding `count` blocks, none an infrared spectrum.
std::string nested_blocks(int count) {
  std::string t = "##TITLE=top\n##JCAMP-DX=5.01\n##DATA TYPE=LINK\n";
  for (int i = 0; i < count; ++i) {
    t += "##TITLE=block " + std::to_string(i) + "\n##DATA TYPE=" +
         (i % 2 ? "NMR SPECTRUM" : "MASS SPECTRUM") + "\n##END=\n";
  }
  return t + "##END=\n";
}

std::string jcamp_titled(const std::string& title) {
  std::string t = "##TITLE=" + title +
                  "\n##JCAMP-DX=4.24\n##DATA TYPE=INFRARED SPECTRUM\n##XUNITS=1/CM\n"
                  "##YUNITS=ABSORBANCE\n##XYPOINTS=(XY..XY)\n";
  for (int i = 0; i < 64; ++i) t += std::to_string(1000 + i) + "," + std::to_string(0.1 + 0.01 * i) + "\n";
  return t + "##END=\n";
}

bool has_raw_control(const std::string& text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7F) return true;
  }
  return false;
}

// Each cause is said in its own words, and none in the words of another.
TEST(VerbMessages, EachCauseInItsOwnWords) {
  const std::string dir = e2e::make_temp_dir("verb-messages");
  e2e::write_file(dir + "/three.txt", text_points(3));
  e2e::write_file(dir + "/four.txt", text_points(4));
  e2e::write_file(dir + "/nan.spc", spc_with_nan());
  e2e::write_file(dir + "/band.txt", text_points(400, 0.5));
  for (const char* r : {"r1.txt", "r2.txt", "r3.txt", "r4.txt"}) e2e::write_file(dir + "/" + r, text_points(400, 0.5));
  struct Case {
    std::vector<std::string> args;
    std::string says;       // in the message
    std::string never;      // the words of another cause
  };
  const Case cases[] = {
      {{"reduce", "three.txt", "-r", "1", "-o", "out"},
       "three.txt: the spectrum holds 3 points, fewer than 4 points, the fewest it takes",
       "transform grid"},
      {{"reduce", "nan.spc", "-r", "4", "-o", "out"},
       "nan.spc: point 18 of 200, at 1008.5 cm-1: its absorbance is not a number (NaN); 1 more point "
       "is not a finite number",
       "floating-point"},
      {{"info", "nan.spc"}, "read:       no: point 18 of 200, at 1008.5 cm-1", "floating-point"},
      {{"reduce", "band.txt", "-r", "4", "--scale", "-700", "-o", "out"},
       "band.txt: the absorbance scale -700 cannot be applied: the absorbance ",
       "OVERFLOW"},
      {{"quantify", "band.txt", "r1.txt", "r2.txt", "r3.txt", "r4.txt", "-o", "out"},
       "References 1, 2, 3 and 4 are the same spectrum (or multiples of one another): they are "
       "linearly dependent",
       "transmittance"},
  };
  for (const Case& c : cases) {
    const e2e::RunResult r = e2e::run_tool(dir, c.args, "");
    const std::string all = r.out + r.err;
    EXPECT_EQ(r.status, 1) << c.args[1] << all;
    EXPECT_NE(all.find(c.says), std::string::npos) << c.args[1] << ": " << all;
    EXPECT_EQ(all.find(c.never), std::string::npos) << c.args[1] << ": " << all;
  }
  // Four points are enough.
  EXPECT_EQ(e2e::run_tool(dir, {"reduce", "four.txt", "-r", "1", "-o", "out"}, "").status, 0);
  fs::remove_all(dir);
}

// A file of thousands of nested blocks: the refusal names the kinds found
// with their counts, `info` lists the first blocks and counts the rest.
TEST(VerbMessages, ManyBlocksGiveBoundedMessages) {
  const std::string dir = e2e::make_temp_dir("verb-messages-blocks");
  e2e::write_file(dir + "/nested.jdx", nested_blocks(20000));
  const e2e::RunResult reduce = e2e::run_tool(dir, {"reduce", "nested.jdx", "-r", "4", "-o", "out"}, "");
  EXPECT_EQ(reduce.status, 1);
  EXPECT_LT(reduce.err.size(), 400u) << reduce.err.substr(0, 400);
  EXPECT_NE(reduce.err.find("(found: MASS SPECTRUM (10000 blocks), NMR SPECTRUM (10000 blocks))"),
            std::string::npos)
      << reduce.err.substr(0, 400);
  const e2e::RunResult info = e2e::run_tool(dir, {"info", "nested.jdx"}, "");
  EXPECT_EQ(info.status, 1);
  EXPECT_LT(info.out.size(), 3000u);
  EXPECT_NE(info.out.find("  block:      ... and 19981 more\n"), std::string::npos) << info.out;
  const e2e::RunResult json = e2e::run_tool(dir, {"info", "--json", "nested.jdx"}, "");
  EXPECT_LT(json.out.size(), 3000u);
  EXPECT_NE(json.out.find("\"block_count\": 20001"), std::string::npos) << json.out;
  fs::remove_all(dir);
}

// A title that clears the screen and writes the clipboard shows escaped on
// the terminal; JSON carries it as UTF-8 with the controls escaped, read
// back by Python as the file's own characters.
TEST(VerbMessages, ControlsEscapedAndJsonInUtf8) {
  const std::string dir = e2e::make_temp_dir("verb-messages-text");
  const std::string title = "evil\x1B[2J\x1B]52;c;aGk=\x07 \xC3\xA9t\xC3\xA9";
  e2e::write_file(dir + "/\xC3\xA9t\xC3\xA9.jdx", jcamp_titled(title));
  e2e::write_file(dir + "/latin.jdx", jcamp_titled("\xE9t\xE9"));  // an older file's Latin-1
  e2e::write_file(dir + "/bad.jdx", "##TITLE=x\n##JCAMP-DX=9\x1B[2J\n##END=\n");
  const e2e::RunResult text = e2e::run_tool(dir, {"info", "\xC3\xA9t\xC3\xA9.jdx", "bad.jdx"}, "");
  EXPECT_FALSE(has_raw_control(text.out + text.err)) << text.out;
  EXPECT_NE(text.out.find("  title:      evil\\x1b[2J\\x1b]52;c;aGk=\\x07 \xC3\xA9t\xC3\xA9\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("JCAMP-DX version 9\\x1b[2J, not 4.24"), std::string::npos) << text.out;
  const e2e::RunResult reduce = e2e::run_tool(dir, {"reduce", "bad.jdx", "-r", "4", "-o", "out"}, "");
  EXPECT_FALSE(has_raw_control(reduce.err)) << reduce.err;
  const e2e::RunResult json =
      e2e::run_tool(dir, {"info", "--json", "\xC3\xA9t\xC3\xA9.jdx", "latin.jdx"}, "");
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_FALSE(has_raw_control(json.out));
  e2e::write_file(dir + ".jsonl", json.out);
  e2e::write_file(dir + ".py",
                  "import json, sys\n"
                  "raw = open(sys.argv[1], 'rb').read()\n"
                  "rows = [json.loads(line) for line in raw.decode('utf-8').splitlines()]\n"
                  "assert rows[0]['file'] == '\\u00e9t\\u00e9.jdx', rows[0]\n"
                  "assert rows[0]['title'] == 'evil\\x1b[2J\\x1b]52;c;aGk=\\x07 \\u00e9t\\u00e9', rows[0]\n"
                  "assert rows[1]['title'] == '\\u00e9t\\u00e9', rows[1]\n"
                  "assert b'\\\\u00c3' not in raw, raw\n"
                  "print('ok')\n");
  const std::string command = std::string(FTSD_PYTHON) + " " + dir + ".py " + dir + ".jsonl > " + dir + ".out 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << e2e::read_file(dir + ".out") << json.out;
  for (const char* ext : {".jsonl", ".py", ".out"}) fs::remove(dir + ext);
  fs::remove_all(dir);
}

}  // namespace
