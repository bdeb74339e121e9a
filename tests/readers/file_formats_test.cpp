// The format table: every suffix picks its row in any case, any other name
// the SPC row; a file named SPC that holds another format is read as what
// its content shows; the texts built from the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/errors.h"
#include "readers/file_formats.h"

namespace {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

TEST(FileFormats, EverySuffixPicksItsRowAndNoSuffixIsShared) {
  std::set<std::string_view> names;
  std::set<std::string_view> suffixes;
  int any_other = 0;
  for (const readers::FileFormat& f : readers::file_formats()) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(names.insert(f.name).second);
    EXPECT_EQ(&readers::file_format(f.format), &f);
    EXPECT_EQ(readers::format_name(f.format), f.name);
    EXPECT_NE(f.read_file == nullptr, f.read_text == nullptr) << "one reader per row";
    any_other += f.any_other_name ? 1 : 0;
    for (std::string_view suffix : f.suffixes) {
      if (suffix.empty()) continue;
      EXPECT_TRUE(suffixes.insert(suffix).second) << suffix;
      std::string plain = "a";
      plain += suffix;
      std::string in_folder = "dir.x/B";
      in_folder += upper(suffix);
      for (const std::string& name : {plain, in_folder}) {
        EXPECT_EQ(&readers::format_of_name(name), &f) << name;
        EXPECT_EQ(readers::known_suffix(name), suffix) << name;
      }
      EXPECT_NE(readers::suffix_list().find(std::string(suffix)), std::string::npos);
    }
  }
  EXPECT_EQ(any_other, 1);
  for (const char* other : {"spectrum", "a.jdx.gz", "co.SPX", ".dxa"}) {
    EXPECT_TRUE(readers::format_of_name(other).any_other_name) << other;
    EXPECT_EQ(readers::known_suffix(other), "") << other;
  }
  EXPECT_EQ(readers::formats_phrase(),
            "SPC files, JCAMP-DX files .jdx/.dx/.jcamp, two-column text files .csv/.tsv/.txt");
}

// A file named as SPC: read as what its bytes hold, else refused with what
// it lacks for every format.
TEST(FileFormats, ReadsAFileNamedSpcByItsContent) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / "file_formats_content";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* bytes;
    readers::Format format;  // read as this
    const char* refusal;     // or refused with this
  };
  const Case cases[] = {
      {"\n  ##TITLE=t\n##JCAMP-DX=4.24\n##DATA TYPE=INFRARED SPECTRUM\n##XUNITS=1/CM\n"
       "##YUNITS=ABSORBANCE\n##XYPOINTS=(XY..XY)\n1000,0.1\n1001,0.2\n##END=\n",
       readers::Format::jcamp, ""},
      {"1000,0.1\n1001,0.2\n1002,0.3\n", readers::Format::text, ""},
      {"##TITLE=t\n", readers::Format::jcamp, "has no ##END="},
      {"hello\nworld\n", readers::Format::text,
       "not an SPC, JCAMP-DX or text spectrum: it has no SPC header (version byte 0x4B or 0x4D), "
       "does not start with ##TITLE= and does not hold two numbers a line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    { std::ofstream(dir / "named.spc", std::ios::binary) << c.bytes; }
    try {
      const readers::FileSpectrum s = readers::read_spectrum(dir.string(), "named.spc");
      EXPECT_EQ(*c.refusal, '\0') << "read";
      EXPECT_EQ(s.format, c.format);
    } catch (const core::FormatError& e) {
      EXPECT_EQ(e.file(), "named.spc");
      EXPECT_NE(*c.refusal, '\0') << e.reason();
      EXPECT_NE(e.reason().find(c.refusal), std::string::npos) << e.reason();
    }
  }
}

// Only a format whose files may hold several spectra takes a number beyond 1.
TEST(FileFormats, RefusesASecondSpectrumOfAFormatThatHoldsOne) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "file_formats_block";
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "two.csv", std::ios::binary) << "1000,0.1\n1001,0.2\n"; }
  EXPECT_EQ(readers::read_spectrum(dir.string(), "two.csv", {1}).x.size(), 2u);
  try {
    readers::read_spectrum(dir.string(), "two.csv", {2});
    ADD_FAILURE() << "read";
  } catch (const core::FormatError& e) {
    EXPECT_EQ(e.reason(), "spectrum 2 asked for, but text files hold one");
  }
}

}  // namespace
