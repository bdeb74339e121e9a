#include <gtest/gtest.h>

#include <string>

#include "control/ascend.h"
#include "control/output_name.h"

namespace {

std::string padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

TEST(OutputName, BaseNameAndSqueezedOutputName) {
  struct Case {
    const char* outdir;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"out", "a.spc", "out\\a.bpd"},
      {"out", "a.b.spc", "out\\a.b.bpd"},         // last dot counts
      {"out", "nodot", "out\\.bpd"},              // no dot: empty base name
      {"out", "dir.x\\scan", "out\\.bpd"},        // last dot before the last backslash
      {"out", "dir\\.spc", "out\\.bpd"},          // dot right after the backslash
      {"out", "sub\\c.spc", "out\\c.bpd"},
      {"out", "fwd/e.spc", "out\\e.bpd"},         // a slash separates directories too
      {"my out", " x y.spc", "myout\\xy.bpd"},    // blanks vanish
      {"out\\", "a.spc", "out\\\\a.bpd"},         // trailing backslash kept
      {"", "a.spc", "\\a.bpd"},                   // blank output directory
  };
  for (const Case& c : cases) {
    textio::Text<40> outdir;
    textio::settext(outdir, c.outdir);
    std::string name = padded(c.name, 50);
    textio::Text<110> out;
    control::outname(textio::view(outdir), name, out);
    EXPECT_EQ(std::string(textio::view(out)), padded(c.expected, 110)) << c.name;
  }
}

TEST(OutputName, SqueezeKeepsOrderAndPadsWithBlanks) {
  char field[12];
  std::string text = " a b  c d   ";
  std::copy(text.begin(), text.end(), field);
  control::squeeze(field);
  EXPECT_EQ(std::string(field, 12), "abcd        ");
  std::string blank(12, ' ');
  std::copy(blank.begin(), blank.end(), field);
  control::squeeze(field);
  EXPECT_EQ(std::string(field, 12), blank);
}

TEST(Ascend, ReversesDescendingAndFlatSpectraOnly) {
  struct Case {
    std::vector<double> x;
    std::vector<double> expected_x;
    double expected_d;
  };
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 1.0},            // ascending: untouched
      {{5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}, -1.0},  // odd count: middle stays
      {{4, 3, 2, 1}, {1, 2, 3, 4}, -1.0},
      {{7, 7}, {7, 7}, -1.0},                 // equal ends are reversed too
  };
  for (const Case& c : cases) {
    std::vector<double> x = c.x;
    std::vector<double> y = c.x;  // y follows x
    double d = 1.0;
    control::ascend(x, y, d, static_cast<std::int32_t>(x.size()));
    EXPECT_EQ(x, c.expected_x);
    EXPECT_EQ(y, c.expected_x);
    EXPECT_EQ(d, c.expected_d);
  }
}

}  // namespace
