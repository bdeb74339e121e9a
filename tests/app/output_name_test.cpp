#include <gtest/gtest.h>

#include <string>

#include "app/batch/output_name.h"
#include "core/text_field.h"

namespace {

std::string padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

TEST(OutputName, BaseNameAndSqueezedOutputName) {
  struct Case {
    const char* output_folder;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"out", "a.spc", "out\\a.bpd"},
      {"out", "a.b.spc", "out\\a.b.bpd"},         // last dot counts
      {"out", "nodot", "out\\nodot.bpd"},         // no dot: the whole last component
      {"out", "dir.x\\scan", "out\\scan.bpd"},    // a dot only before the last backslash
      {"out", "dir/x.y/z", "out\\z.bpd"},           // ... or before the last slash
      {"out", "dir\\.spc", "out\\.bpd"},          // dot right after the backslash
      {"out", "sub\\c.spc", "out\\c.bpd"},
      {"out", "fwd/e.spc", "out\\e.bpd"},         // a slash separates directories too
      {"my out", " x y.spc", "myout\\xy.bpd"},    // blanks vanish
      {"out\\", "a.spc", "out\\\\a.bpd"},         // trailing backslash kept
      {"", "a.spc", "\\a.bpd"},                   // blank output directory
  };
  for (const Case& c : cases) {
    app::OutputFolder output_folder;
    core::fill_field(output_folder, c.output_folder);
    std::string name = padded(c.name, 50);
    app::OutputName out;
    app::make_output_name(core::view(output_folder), name, out);
    EXPECT_EQ(std::string(core::view(out)), padded(c.expected, 110)) << c.name;
  }
}

TEST(OutputName, SqueezeKeepsOrderAndPadsWithBlanks) {
  char field[12];
  std::string text = " a b  c d   ";
  std::copy(text.begin(), text.end(), field);
  app::squeeze(field);
  EXPECT_EQ(std::string(field, 12), "abcd        ");
  std::string blank(12, ' ');
  std::copy(blank.begin(), blank.end(), field);
  app::squeeze(field);
  EXPECT_EQ(std::string(field, 12), blank);
}

}  // namespace
